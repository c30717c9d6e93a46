// A run that fails before it has read a listing line reaches no handler: it
// ends with the unhandled-failure report, whose address names the failing
// step, and leaves every file as it was.
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "support/files.h"
#include "support/message_builder.h"
#include "support/run_program.h"
#include "support/temp_dir.h"
#include "support/title_text.h"

namespace kordu::testing {
namespace {

namespace fs = std::filesystem;

const std::string kName53(53, 'n');

struct StartFailureCase {
  const char* name;
  std::optional<std::string> configuration;  // the bytes of kordu.cfg; nullopt: none
  std::vector<std::string> arguments{};
  std::string output;  // all of standard output
};

std::ostream& operator<<(std::ostream& out, const StartFailureCase& c) {
  return out << c.name;
}

std::string badFileName() {
  return "\r\nBad file name in line No line number in module DERIR    at address 2100:0030\r\n";
}

const StartFailureCase kStartFailures[] = {
    {.name = "NoConfiguration",
     .configuration = std::nullopt,
     .output =
         "\r\nFile not found in line No line number in module DERIR    at address 2100:0010\r\n"},
    {.name = "NoConfigurationInCleanup",
     .configuration = std::nullopt,
     .arguments = {"KILL"},
     .output = "\r\nFile not found in line 55 of module DERIR    at address 3100:0010\r\n"},
    {.name = "NoConfigurationInCleanupAnyCase",
     .configuration = std::nullopt,
     .arguments = {"Kill"},
     .output = "\r\nFile not found in line 55 of module DERIR    at address 3100:0010\r\n"},
    {.name = "EmptyConfiguration",
     .configuration = "",
     .output = "\r\nInput past end of file in line No line number in module DERIR    at address "
               "2100:0010\r\n"},
    {.name = "ConfigurationEndingAtOnce",
     .configuration = "\x1A"
                      "C:\\FIDO\r\n",
     .output = "\r\nInput past end of file in line No line number in module DERIR    at address "
               "2100:0010\r\n"},
    {.name = "EmptyConfigurationInCleanup",
     .configuration = "",
     .arguments = {"KILL"},
     .output = "\r\nInput past end of file in line 55 of module DERIR    at address 3100:0010\r\n"},
    // The folder name is checked before a command is built from it.
    {.name = "FolderNameWithRedirection", .configuration = "net>mail\r\n", .output = badFileName()},
    {.name = "FolderNameWithPipe", .configuration = "net|mail\r\n", .output = badFileName()},
    {.name = "FolderNameWithQuote", .configuration = "a\"b\r\n", .output = badFileName()},
    {.name = "FolderNameOfDots", .configuration = "...\r\n", .output = badFileName()},
    {.name = "FolderOnAnotherDrive",
     .configuration = "D:netmail\r\n",
     .output = "\r\nDevice unavailable in line No line number in module DERIR    at address "
               "2100:0030\r\n"},
    {.name = "FolderNameOver52Characters",
     .configuration = kName53 + "\r\n",
     .output = "\r\nIllegal function call in line No line number in module DERIR    at address "
               "2100:0040\r\n"},
    {.name = "MissingFolder",
     .configuration = "nowhere\r\n",
     .output = std::string(kTitleLine) +
               "\r\nScanning nowhere  For New Areafix Request....\r\n"
               "\r\nPath not found in line No line number in module DERIR    at address "
               "2100:0070\r\n"},
};

// Every file and folder below `root`, by relative path; folders as "<dir>".
std::map<std::string, std::string> treeOf(const fs::path& root) {
  std::map<std::string, std::string> tree;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    std::string name = fs::relative(entry.path(), root).string();
    tree[name] = entry.is_directory() ? "<dir>" : readFile(entry.path());
  }
  return tree;
}

// A run folder with a message folder "netmail" that holds a request, and a
// folder with a 53-character name.
class StartFailure : public TempDirTest, public ::testing::WithParamInterface<StartFailureCase> {
 protected:
  void SetUp() override {
    fs::create_directory(dir / "netmail");
    writeFile(dir / "netmail" / "1.msg", messageBytes({}));
    fs::create_directory(dir / kName53);
    if (GetParam().configuration) writeFile(dir / "kordu.cfg", *GetParam().configuration);
  }
};

TEST_P(StartFailure, ReportsTheStepAndChangesNothing) {
  auto before = treeOf(dir.path());
  ProgramResult result =
      runProgram({.arguments = GetParam().arguments, .workingDirectory = dir.path()});
  EXPECT_EQ(result.exitStatus, 0);
  EXPECT_EQ(result.output, GetParam().output);
  EXPECT_EQ(treeOf(dir.path()), before);
}

INSTANTIATE_TEST_SUITE_P(Runs, StartFailure, ::testing::ValuesIn(kStartFailures),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kordu::testing
