// A name is found in the message folder as kordu's lookup finds it, and the index
// that the lookup reads once keeps answering for the rest of the run.
#include "folder_spellings.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>

#include "support/files.h"
#include "support/temp_dir.h"

namespace kordu::bench {
namespace {

using testing::writeFile;

// Runs the name lookup against real temporary folders, checking which spelling is opened, what a
// name without a match yields, and how the lookup's index follows files that come and go. The
// fixture opens its folder once and keeps that descriptor as a member, so it stays open while a
// lookup works on it. A test that changes files after the index has been read must also tell the
// lookup, through add or forget, because the lookup does not notice by itself.
class FolderSpellingsTest : public testing::TempDirTest {
 protected:
  void SetUp() override { folder_ = openDirectory(dir.path().string()); }
  FolderSpellings spellings() const { return FolderSpellings(folder_.get()); }

  FileDescriptor folder_;
};

TEST_F(FolderSpellingsTest, ExactThenUpperCaseThenFirstInByteOrder) {
  struct Case {
    std::vector<std::string> files;
    const char* asked;
    // Empty when no spelling matches; the checks below then expect no descriptor and ENOENT.
    const char* opened;
  } cases[] = {
      {{"12.msg", "12.MSG", "12.Msg"}, "12.msg", "12.msg"},
      {{"12.MSG", "12.Msg"}, "12.msg", "12.MSG"},
      {{"12.mSg", "12.Msg", "12.msG"}, "12.msg", "12.Msg"},
      {{"12.Msg"}, "12.MSG", "12.Msg"},
      {{"marked.dat"}, "MARKED.DAT", "marked.dat"},
      {{"13.msg", "120.msg"}, "12.msg", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.asked);
    testing::TempDir folder;
    for (const std::string& name : c.files)
      writeFile(folder / name, name);
    FileDescriptor fd = openDirectory(folder.path().string());
    // A new lookup for each case, so no index carries over from the previous folder.
    FoundFile found = FolderSpellings(fd.get()).open(c.asked, O_RDONLY);
    EXPECT_EQ(found.spelling, c.opened);
    EXPECT_EQ(static_cast<bool>(found.fd), *c.opened != '\0');
    if (!found.fd) {
      EXPECT_EQ(found.error, ENOENT);
    }
  }
}

TEST_F(FolderSpellingsTest, AfterTheFirstMissTheIndexAnswersAndLearnsTheRunsOwnChanges) {
  writeFile(dir / "7.Msg", "mixed");
  FolderSpellings lookup = spellings();
  EXPECT_EQ(lookup.open("7.msg", O_RDONLY).spelling, "7.Msg");  // read into the index

  // A file the run did not announce is not seen: the folder is not read again.
  writeFile(dir / "8.msg", "unannounced");
  // The file is on disk in exactly the asked spelling, yet the answer is ENOENT: once the index is
  // read, it decides for exact names too.
  EXPECT_EQ(lookup.open("8.msg", O_RDONLY).error, ENOENT);

  writeFile(dir / "7.msg", "created");
  lookup.add("7.msg");
  EXPECT_EQ(lookup.open("7.msg", O_RDONLY).spelling, "7.msg");
  ASSERT_EQ(::unlink((dir / "7.msg").c_str()), 0);
  lookup.forget("7.msg");
  EXPECT_EQ(lookup.open("7.msg", O_RDONLY).spelling, "7.Msg");
  ASSERT_EQ(::unlink((dir / "7.Msg").c_str()), 0);
  // Forget takes the spelling that was on disk, "7.Msg", not the name that is asked for. Without
  // this entry gone, nothing is left to match.
  lookup.forget("7.Msg");
  EXPECT_EQ(lookup.open("7.msg", O_RDONLY).error, ENOENT);
}

TEST_F(FolderSpellingsTest, IndexHoldsLargeFolders) {
  for (int i = 1; i <= 3000; ++i)
    writeFile(dir / (std::to_string(i) + (i % 2 == 0 ? ".MSG" : ".Msg")), "");
  FolderSpellings lookup = spellings();
  // Odd numbers were written as ".Msg" and even ones as ".MSG", so 1 and 2047 test the
  // first-in-byte-order rule and 2, 1024 and 3000 the upper-case rule.
  for (int i : {1, 2, 1024, 2047, 3000}) {
    SCOPED_TRACE(i);
    FoundFile found = lookup.open(std::to_string(i) + ".msg", O_RDONLY);
    EXPECT_EQ(found.spelling, std::to_string(i) + (i % 2 == 0 ? ".MSG" : ".Msg"));
  }
  EXPECT_EQ(lookup.open("3001.msg", O_RDONLY).error, ENOENT);
}

}  // namespace
}  // namespace kordu::bench
