// The first line of "kordu.cfg" is the message directory exactly as read:
// blanks at its end belong to the name, and only a CR ends it, so a LF that
// an editor wrote stays in the name, which the name rules then refuse.
#include <gtest/gtest.h>

#include "support/folder_snapshot.h"
#include "support/netmail_fixture.h"
#include "support/screen_lines.h"

namespace kordu::testing {
namespace {

using ConfigurationLine = NetmailTest;

// "netmail " and "netmail" both hold a new request; only the one that the
// line names is scanned.
TEST_F(ConfigurationLine, BlanksAtTheEndBelongToTheFolderName) {
  const std::filesystem::path blank = dir / "netmail ";
  std::filesystem::create_directory(blank);
  writeFile(blank / "3.msg", messageBytes({.from = "Blank"}));
  addMessage("3.msg", {.from = "Plain"});
  const FolderSnapshot plainBefore = snapshotOf(netmail());
  const std::string request = readFile(blank / "3.msg");
  writeFile(dir / "kordu.cfg", "netmail \r\n");

  ProgramResult result = runKordu();

  EXPECT_EQ(linesOf(result.output),
            concat({{std::string(kTitleLine), "Scanning netmail   For New Areafix Request...."},
                    newRequestLines("Blank", "3.msg"),
                    {summary(1)}}));
  EXPECT_EQ(readFile(blank / "3.msg"), markedCopy(request));
  EXPECT_EQ(readFile(blank / "marked.dat"), "3.msg\r\n");
  EXPECT_EQ(snapshotOf(netmail()), plainBefore);
}

// The address is the step that refuses a forbidden character in the folder
// name before any command runs, the one a ">" meets.
TEST_F(ConfigurationLine, LineFeedWithoutCarriageReturnStaysInTheFolderName) {
  addMessage("1.msg");
  const FolderSnapshot before = snapshotOf(netmail());
  for (const char* line : {"netmail\nother\r\n", "netmail\n", "netmail\n\r\n"}) {
    SCOPED_TRACE(::testing::PrintToString(line));
    writeFile(dir / "kordu.cfg", line);
    ProgramResult result = runKordu();
    EXPECT_EQ(result.output,
              "\r\nBad file name in line No line number in module DERIR    at address "
              "2100:0030\r\n");
    EXPECT_EQ(snapshotOf(netmail()), before);
  }
}

}  // namespace
}  // namespace kordu::testing
