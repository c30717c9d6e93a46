// A run without a usable "kordu.cfg" ends with the unhandled-failure report.
#include <gtest/gtest.h>

#include <regex>

#include "support/files.h"
#include "support/run_program.h"
#include "support/temp_dir.h"

namespace kordu::testing {
namespace {

using Startup = TempDirTest;

TEST_F(Startup, MissingConfigurationInScanModeReportsWithoutLineNumber) {
  ProgramResult result = runProgram({.workingDirectory = dir.path()});
  EXPECT_EQ(result.exitStatus, 0);
  EXPECT_TRUE(std::regex_match(
      result.output,
      std::regex("\r\nFile not found in line No line number in module DERIR    at address "
                 "[0-9A-F]{4}:[0-9A-F]{4}\r\n")))
      << result.output;
  EXPECT_TRUE(fileNames(dir.path()).empty());
}

TEST_F(Startup, MissingConfigurationInCleanupModeReportsLine55) {
  for (const char* tail : {"KILL", "kill", "Kill"}) {
    SCOPED_TRACE(tail);
    ProgramResult result = runProgram({.arguments = {tail}, .workingDirectory = dir.path()});
    EXPECT_EQ(result.exitStatus, 0);
    EXPECT_TRUE(std::regex_match(
        result.output, std::regex("\r\nFile not found in line 55 of module DERIR    at address "
                                  "[0-9A-F]{4}:[0-9A-F]{4}\r\n")))
        << result.output;
  }
}

TEST_F(Startup, EmptyConfigurationIsInputPastEndOfFile) {
  for (const std::string& content : {std::string(), std::string("\x1A"
                                                                "C:\\FIDO\r\n")}) {
    writeFile(dir / "kordu.cfg", content);
    ProgramResult result = runProgram({.workingDirectory = dir.path()});
    EXPECT_EQ(result.exitStatus, 0);
    EXPECT_TRUE(std::regex_match(
        result.output, std::regex("\r\nInput past end of file in line No line number in module "
                                  "DERIR    at address [0-9A-F]{4}:[0-9A-F]{4}\r\n")))
        << result.output;
  }
}

}  // namespace
}  // namespace kordu::testing
