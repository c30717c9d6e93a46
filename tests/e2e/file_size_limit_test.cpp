// Runs under a file-size limit as a sysop's shell sets it (`ulimit -f`),
// with SIGXFSZ at its default action: a write past the limit fails as on a
// full disk, in kordu and in the interpreter it starts, and ends neither.
// Whatever file meets the limit (the listing, the screen lines on standard
// output, the processed list), no request is lost and status is 0.
#include <gtest/gtest.h>

#include <string>

#include "support/files.h"
#include "support/folder_snapshot.h"
#include "support/message_outcomes.h"
#include "support/netmail_fixture.h"
#include "support/screen_lines.h"

namespace kordu::testing {
namespace {

constexpr std::uint64_t kLimitBytes = 4096;

class FileSizeLimit : public NetmailTest {
 protected:
  // Requests 1.msg to `count`.msg, alike, each far below the limit.
  void addRequests(int count) {
    for (int number = 1; number <= count; ++number)
      addMessage(std::to_string(number) + ".msg");
  }

  ProgramResult runLimited(StandardOutput output = StandardOutput::pipe) {
    ProgramResult result = runProgram({.workingDirectory = dir.path(),
                                       .output = output,
                                       .outputFile = dir / "screen.log",
                                       .fileSizeLimitBytes = kLimitBytes});
    EXPECT_FALSE(result.timedOut);
    return result;
  }
};

// 200 entries take about 8 KB of listing: the interpreter deletes what it
// could not write whole, and the scan finds no listing to read. No cut line
// of it ever names a message to create.
TEST_F(FileSizeLimit, AListingPastTheLimitIsNeverScanned) {
  addRequests(200);
  FolderSnapshot before = snapshotOf(netmail());

  ProgramResult scan = runLimited();

  EXPECT_EQ(scan.exitStatus, 0);
  EXPECT_EQ(lastLineOf(scan.output), unnumberedReport("File not found", "2100:0070"));
  EXPECT_EQ(snapshotOf(netmail()), before) << snapshotDifferences(snapshotOf(netmail()), before);
}

// The screen lines of 40 requests pass the limit long before the scan ends:
// the lines past it are dropped, and every request is marked and listed.
TEST_F(FileSizeLimit, ScreenLinesPastTheLimitAreDropped) {
  addRequests(40);
  const std::string request = message("1.msg");

  ProgramResult scan = runLimited(StandardOutput::file);

  EXPECT_EQ(scan.exitStatus, 0);
  EXPECT_EQ(readFile(dir / "screen.log").size(), kLimitBytes);
  EXPECT_EQ(message("marked.dat"), processedListOf(40));
  for (int number = 1; number <= 40; ++number)
    EXPECT_EQ(message(std::to_string(number) + ".msg"), markedCopy(request)) << number;
  EXPECT_FALSE(exists("msg.txt"));
}

// A list one name short of the limit: the first request's name still goes
// in, the second's does not. That request stays marked and counted, the
// rest of the folder is scanned, and the names before keep every byte.
TEST_F(FileSizeLimit, AListPastTheLimitKeepsItsNamesAndTheScanGoesOn) {
  addRequests(3);
  addMessage("4.msg", {.from = "Four", .attributeLow = 0x02});
  const std::string earlier(kLimitBytes - 8, 'x');
  const std::string earlierNames = earlier.substr(0, earlier.size() - 2) + "\r\n";
  writeFile(netmail() / "marked.dat", earlierNames);
  const std::string request = message("1.msg");

  ProgramResult scan = runLimited();

  EXPECT_EQ(scan.exitStatus, 0);
  EXPECT_EQ(message("marked.dat"), earlierNames + "1.msg\r\n");
  for (const char* name : {"1.msg", "2.msg", "3.msg"})
    EXPECT_EQ(message(name), markedCopy(request)) << name;
  EXPECT_FALSE(exists("4.msg")) << "the processed request after them is deleted";
  EXPECT_EQ(lastLineOf(scan.output), summary(3));
}

}  // namespace
}  // namespace kordu::testing
