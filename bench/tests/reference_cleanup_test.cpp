// The reference clean-up does kordu KILL's file work: it deletes the listed names
// that are still processed requests, passes over the rest, and deletes the list.
#include "reference_cleanup.h"

#include <gtest/gtest.h>

#include "reference_rules.h"
#include "support/files.h"
#include "support/message_builder.h"
#include "support/temp_dir.h"

namespace kordu::bench {
namespace {

using testing::fileNames;
using testing::makeReadOnly;
using testing::messageBytes;
using testing::writeFile;
using Names = std::vector<std::string>;

// Calls the reference clean-up directly on temporary folders and judges it by the names that
// remain. Each test writes messages and usually a "marked.dat", runs the clean-up, and compares
// the sorted names or expects an exception. A missing list file in the result is part of the
// check, since the list is deleted even when the work stops early.
const std::string kProcessed = messageBytes({.attributeLow = 0x02});

class ReferenceCleanup : public testing::TempDirTest {
 protected:
  void cleanup() { referenceCleanup(dir.path().string()); }
};

TEST_F(ReferenceCleanup, DeletesProcessedRequestsInAnySpellingAndPassesOverTheRest) {
  writeFile(dir / "12.msg", kProcessed);
  writeFile(dir / "7.MSG", kProcessed);
  writeFile(dir / "9.Msg", kProcessed);
  writeFile(dir / "5.msg", messageBytes({.to = "Ole Hansen", .attributeLow = 0x02}));
  writeFile(dir / "6.msg", messageBytes({.attributeLow = 0x00}));  // renumbered by a packer
  // The lines are lower case while two files are not, and 3.msg does not exist; a missing file is
  // passed over without stopping the work.
  writeFile(dir / "marked.dat", "12.msg\r\n7.msg\r\n3.msg\r\n9.msg\r\n5.msg\r\n6.msg\r\n");
  cleanup();
  EXPECT_EQ(fileNames(dir.path()), (Names{"5.msg", "6.msg"}));
}

TEST_F(ReferenceCleanup, StopsWhereKorduTakesItsFailurePathAndStillDeletesTheList) {
  struct Case {
    const char* label;
    const char* failingLine;
  } cases[] = {
      {"read-only processed request", "2.msg"},
      {"backslash", "..\\2.msg"},
      {"slash", "sub/2.msg"},
      {"drive", "C:2.msg"},
      {"the list itself", "MARKED.DAT"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    testing::TempDir folder;
    for (const char* name : {"1.msg", "2.msg", "3.msg"})
      writeFile(folder / name, kProcessed);
    // Matters for the first case only. In the others the listed line itself causes the stop, and
    // 2.msg stays because no line names it as a file of this folder.
    makeReadOnly(folder / "2.msg");
    writeFile(folder / "marked.dat", std::string("1.msg\r\n") + c.failingLine + "\r\n3.msg\r\n");
    referenceCleanup(folder.path().string());
    // 1.msg was deleted before the stop and 3.msg was not reached.
    EXPECT_EQ(fileNames(folder.path()), (Names{"2.msg", "3.msg"}));
  }
}

TEST_F(ReferenceCleanup, ReadsTheListOnlyUpToA1Ah) {
  for (const char* name : {"1.msg", "2.msg"})
    writeFile(dir / name, kProcessed);
  // Split after 1Ah so that the digit 2 is not read as part of the hex escape.
  writeFile(dir / "marked.dat",
            "1.msg\r\n\x1A"
            "2.msg\r\n");
  cleanup();
  EXPECT_EQ(fileNames(dir.path()), Names{"2.msg"});
}

TEST_F(ReferenceCleanup, WithoutAListNothingChanges) {
  writeFile(dir / "1.msg", kProcessed);
  cleanup();
  EXPECT_EQ(fileNames(dir.path()), Names{"1.msg"});
}

TEST_F(ReferenceCleanup, FindsTheListInAnySpelling) {
  writeFile(dir / "1.msg", kProcessed);
  writeFile(dir / "Marked.Dat", "1.msg\r\n");
  cleanup();
  EXPECT_TRUE(fileNames(dir.path()).empty());
}

TEST_F(ReferenceCleanup, RefusesListLinesItDoesNotModel) {
  // The empty string still gives a file with one CR LF, which is a list with one empty line, not
  // an empty list.
  for (const char* line : {"*.msg", "1?.msg", "", " 1.msg"}) {
    SCOPED_TRACE(line);
    testing::TempDir folder;
    writeFile(folder / "marked.dat", std::string(line) + "\r\n");
    EXPECT_THROW(referenceCleanup(folder.path().string()), UnsupportedInput);
  }
}

}  // namespace
}  // namespace kordu::bench
