// The listing "msg.txt" that a scan reads is the one its listing command
// wrote: an old one is deleted before the command runs, and a listing that
// could not be written is never scanned. A stale listing would recreate the
// messages it names as empty files and miss the new ones.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <ostream>

#include "support/folder_snapshot.h"
#include "support/netmail_fixture.h"
#include "support/screen_lines.h"
#include "support/small_disk.h"

namespace kordu::testing {
namespace {

// Names 9.msg, which is gone, and not 1.msg, which is new.
const std::string kStaleListing =
    " Volume in drive C has no label\r\n"
    " Directory of C:\\NETMAIL\r\n"
    "\r\n"
    "9        MSG       190 12-23-26  11:33p\r\n"
    "        1 File(s)             190 bytes\r\n";

// What stands under the listing's name before the scan. The folder may be
// written by another user, who can leave anything there.
enum class OldListing {
  writable,
  readOnly,
  danglingLink,
  linkOutOfTheFolder,  // to a read-only file outside, which must stay as it is
  fifo,
  folder,
};

struct StaleCase {
  const char* name;
  OldListing kind;
  const char* spelling;  // "msg.txt" or "MSG.TXT"
  Lines shown;           // report addresses masked
  bool requestMarked;
  std::vector<std::string> left;
};

void PrintTo(const StaleCase& staleCase, std::ostream* out) {
  *out << staleCase.name;
}

const Lines kScanned = concat({scanHeading(), newRequestLines("New", "1.msg"), {summary(1)}});
const std::vector<std::string> kScannedFolder = {"1.msg", "marked.dat"};
const Lines kRefusedDeletion = {"", unnumberedReport("Path/File access error", "2100:0038")};

// Whatever the old listing is, it is gone before the listing command runs,
// and the scan works from the new one. Only what a deletion refuses (a
// read-only file, a folder) ends the run there, before the command runs,
// with everything left as it was.
const StaleCase kStaleCases[] = {
    {"Writable", OldListing::writable, "msg.txt", kScanned, true, kScannedFolder},
    {"WritableUpperCase", OldListing::writable, "MSG.TXT", kScanned, true, kScannedFolder},
    {"DanglingLink", OldListing::danglingLink, "msg.txt", kScanned, true, kScannedFolder},
    {"DanglingLinkUpperCase", OldListing::danglingLink, "MSG.TXT", kScanned, true, kScannedFolder},
    {"LinkOutOfTheFolder", OldListing::linkOutOfTheFolder, "msg.txt", kScanned, true,
     kScannedFolder},
    {"LinkOutOfTheFolderUpperCase", OldListing::linkOutOfTheFolder, "MSG.TXT", kScanned, true,
     kScannedFolder},
    {"Fifo", OldListing::fifo, "msg.txt", kScanned, true, kScannedFolder},
    {"FifoUpperCase", OldListing::fifo, "MSG.TXT", kScanned, true, kScannedFolder},
    {"ReadOnly", OldListing::readOnly, "msg.txt", kRefusedDeletion, false, {"1.msg", "msg.txt"}},
    {"ReadOnlyUpperCase",
     OldListing::readOnly,
     "MSG.TXT",
     kRefusedDeletion,
     false,
     {"1.msg", "MSG.TXT"}},
    {"Folder", OldListing::folder, "msg.txt", kRefusedDeletion, false, {"1.msg", "msg.txt"}},
    {"FolderUpperCase",
     OldListing::folder,
     "MSG.TXT",
     kRefusedDeletion,
     false,
     {"1.msg", "MSG.TXT"}},
};

class StaleListing : public NetmailTest, public ::testing::WithParamInterface<StaleCase> {
 protected:
  std::filesystem::path outsideFile() const { return dir / "outside.txt"; }

  void plant(OldListing kind, const std::filesystem::path& at) {
    switch (kind) {
      case OldListing::writable:
        writeFile(at, kStaleListing);
        break;
      case OldListing::readOnly:
        writeFile(at, kStaleListing);
        makeReadOnly(at);
        break;
      case OldListing::danglingLink:
        std::filesystem::create_symlink(dir / "gone.txt", at);
        break;
      case OldListing::linkOutOfTheFolder:
        std::filesystem::create_symlink(outsideFile(), at);
        break;
      case OldListing::fifo:
        ASSERT_EQ(::mkfifo(at.c_str(), 0666), 0);
        break;
      case OldListing::folder:
        std::filesystem::create_directory(at);
        break;
    }
  }
};

TEST_P(StaleListing, IsNeverScanned) {
  const StaleCase& staleCase = GetParam();
  addMessage("1.msg", {.from = "New"});
  const std::string request = message("1.msg");
  writeFile(outsideFile(), kStaleListing);
  makeReadOnly(outsideFile());
  plant(staleCase.kind, netmail() / staleCase.spelling);

  ProgramResult result = runKordu();

  EXPECT_EQ(result.exitStatus, 0);
  EXPECT_EQ(linesOf(result.output), staleCase.shown);
  EXPECT_EQ(fileNames(netmail()), staleCase.left);
  EXPECT_EQ(message("1.msg"), staleCase.requestMarked ? markedCopy(request) : request);
  EXPECT_EQ(readFile(outsideFile()), kStaleListing) << "the file a link names stays";
  if (staleCase.kind == OldListing::readOnly) {
    EXPECT_EQ(message(staleCase.spelling), kStaleListing);
  }
}

INSTANTIATE_TEST_SUITE_P(OldListing, StaleListing, ::testing::ValuesIn(kStaleCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The lookup finds one spelling at a time; every one of them goes, so that
// none is left for the interpreter to meet.
TEST_F(StaleListing, EverySpellingIsDeleted) {
  addMessage("1.msg", {.from = "New"});
  std::filesystem::create_symlink(dir / "gone.txt", netmail() / "msg.txt");
  std::filesystem::create_symlink(dir / "gone.txt", netmail() / "MSG.TXT");
  writeFile(netmail() / "Msg.Txt", kStaleListing);

  ProgramResult result = runKordu();

  EXPECT_EQ(linesOf(result.output), kScanned);
  EXPECT_EQ(fileNames(netmail()), kScannedFolder);
}

// The command is built and judged before anything in the folder changes: a
// folder whose listing command would be too long keeps its old listing.
TEST_F(StaleListing, StaysWhenTheFolderNameIsTooLong) {
  const std::string longName(53, 'n');
  std::filesystem::create_directory(dir / longName);
  writeFile(dir / longName / "1.msg", messageBytes({.from = "New"}));
  writeFile(dir / longName / "MSG.TXT", kStaleListing);
  writeFile(dir / "kordu.cfg", longName + "\r\n");
  const FolderSnapshot before = snapshotOf(dir / longName);

  ProgramResult result = runKordu();

  EXPECT_EQ(linesOf(result.output),
            (Lines{"", unnumberedReport("Illegal function call", "2100:0040")}));
  EXPECT_EQ(snapshotOf(dir / longName), before);
}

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

// A mask that takes every write bit away (`umask 0222`) would have the
// interpreter make a read-only listing that no later scan could delete: it
// makes none, the scan meets no listing, and the next scan under a usual
// mask does its work.
TEST_F(UnwritableListing, ARestrictiveMaskNeverJamsTheFolder) {
  addMessage("1.msg");
  const FolderSnapshot before = snapshotOf(netmail());

  ProgramResult masked = runProgram({.workingDirectory = dir.path(), .umask = 0222});

  EXPECT_EQ(masked.exitStatus, 0);
  EXPECT_EQ(lastLineOf(masked.output), unnumberedReport("File not found", "2100:0070"));
  EXPECT_EQ(snapshotOf(netmail()), before) << snapshotDifferences(snapshotOf(netmail()), before);

  ProgramResult next = runKordu();

  EXPECT_EQ(lastLineOf(next.output), summary(1));
  EXPECT_EQ(message("1.msg"), markedCopy(before.at("1.msg")));
  EXPECT_EQ(message("marked.dat"), "1.msg\r\n");
  EXPECT_FALSE(exists("msg.txt"));
}

}  // namespace
}  // namespace kordu::testing
