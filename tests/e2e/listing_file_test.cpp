// The listing "msg.txt" that a scan reads is the one its listing command
// wrote: an old one is deleted before the command runs, and a listing that
// could not be written is never scanned. A stale listing would recreate the
// messages it names as empty files and miss the new ones.
#include <gtest/gtest.h>

#include <ostream>

#include "runtime_test_support.h"
#include "support/folder_snapshot.h"
#include "support/netmail_fixture.h"
#include "support/screen_lines.h"

namespace kordu::testing {
namespace {

// Names 9.msg, which is gone, and not 1.msg, which is new.
const std::string kStaleListing =
    " Volume in drive C has no label\r\n"
    " Directory of C:\\NETMAIL\r\n"
    "\r\n"
    "9        MSG       190 12-23-26  11:33p\r\n"
    "        1 File(s)             190 bytes\r\n";

struct StaleCase {
  const char* name;
  bool readOnly;
  Lines shown;  // report addresses masked
  bool requestMarked;
  std::vector<std::string> left;
};

void PrintTo(const StaleCase& staleCase, std::ostream* out) {
  *out << staleCase.name;
}

const StaleCase kStaleCases[] = {
    {"Writable",
     false,
     concat({scanHeading(), newRequestLines("New", "1.msg"), {summary(1)}}),
     true,
     {"1.msg", "marked.dat"}},
    // The old listing cannot be deleted: the run ends before the command
    // runs, with the report for the read-only file, and touches nothing.
    {"ReadOnly",
     true,
     {"", unnumberedReport("Path/File access error", "2100:0038")},
     false,
     {"1.msg", "msg.txt"}},
};

class StaleListing : public NetmailTest, public ::testing::WithParamInterface<StaleCase> {};

TEST_P(StaleListing, IsNeverScanned) {
  const StaleCase& staleCase = GetParam();
  addMessage("1.msg", {.from = "New"});
  const std::string request = message("1.msg");
  writeFile(netmail() / "msg.txt", kStaleListing);
  if (staleCase.readOnly) makeReadOnly(netmail() / "msg.txt");

  ProgramResult result = runKordu();

  EXPECT_EQ(result.exitStatus, 0);
  EXPECT_EQ(linesOf(result.output), staleCase.shown);
  EXPECT_EQ(fileNames(netmail()), staleCase.left);
  EXPECT_EQ(message("1.msg"), staleCase.requestMarked ? markedCopy(request) : request);
  if (exists("msg.txt")) {
    EXPECT_EQ(message("msg.txt"), kStaleListing);
  }
}

INSTANTIATE_TEST_SUITE_P(OldListing, StaleListing, ::testing::ValuesIn(kStaleCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The folder lies on a disk with no room left for the listing: the scan
// meets no listing, as when the interpreter wrote none, and reads no
// message.
using UnwritableListing = NetmailTest;

TEST_F(UnwritableListing, FullDiskEndsTheScanAsFileNotFound) {
  SmallDisk disk(dir / "disk", "size=64k");
  if (!disk.available()) GTEST_SKIP() << "mounting a small tmpfs needs root";
  const std::filesystem::path folder = disk.path() / "netmail";
  std::filesystem::create_directory(folder);
  writeFile(folder / "1.msg", messageBytes({}));
  writeFile(folder / "2.msg", messageBytes({.attributeLow = 0x02}));
  writeFile(disk.path() / "filler", std::string(256 * 1024, 'x'));
  writeFile(dir / "kordu.cfg", "disk\\netmail\r\n");
  const FolderSnapshot before = snapshotOf(folder);

  ProgramResult result = runKordu();

  EXPECT_EQ(linesOf(result.output),
            (Lines{std::string(kTitleLine), "Scanning disk\\netmail  For New Areafix Request....",
                   "", unnumberedReport("File not found", "2100:0070")}));
  EXPECT_EQ(snapshotOf(folder), before);
}

}  // namespace
}  // namespace kordu::testing
