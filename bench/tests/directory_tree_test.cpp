// Copies made for the timed runs are exact, and the comparison after them misses
// no difference in names, bytes or permission bits.
#include "directory_tree.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <functional>

#include "support/files.h"
#include "support/temp_dir.h"

namespace kordu::bench {
namespace {

using testing::makeReadOnly;
using testing::readFile;
using testing::writeFile;
namespace fs = std::filesystem;

// Supplies the two sibling paths inside the test's temporary folder and a small original to copy.
// Nothing exists at either path until a test creates it.
class DirectoryTree : public testing::TempDirTest {
 protected:
  std::string original() const { return (dir / "original").string(); }
  std::string copy() const { return (dir / "copy").string(); }

  void makeOriginal() {
    fs::create_directory(original());
    // The explicit length keeps the NUL and what follows it; built from the bare literal, the
    // string would end after "ab". This shows up any copy or comparison that treats contents as C
    // strings.
    writeFile(dir / "original" / "1.msg", std::string("ab\0cd", 5));
    writeFile(dir / "original" / "2.MSG", "");
    writeFile(dir / "original" / "marked.dat", "1.msg\r\n");
    makeReadOnly(dir / "original" / "2.MSG");
  }
};

TEST_F(DirectoryTree, CopyKeepsBytesAndPermissionsAndComparesEqual) {
  makeOriginal();
  copyDirectory(original(), copy());
  EXPECT_EQ(readFile(dir / "copy" / "1.msg"), std::string("ab\0cd", 5));
  // The file was made read-only, so a copy created with default permissions would fail here
  // although its bytes are the same.
  EXPECT_EQ(fs::status(dir / "copy" / "2.MSG").permissions(),
            fs::status(dir / "original" / "2.MSG").permissions());
  EXPECT_TRUE(compareDirectories(original(), copy()).empty());
}

TEST_F(DirectoryTree, ComparisonNamesEveryKindOfDifference) {
  // Each case makes one change to the right-hand copy and names the text that the first reported
  // difference must contain. In "one byte", the changed "D" is the fifth byte, the NUL included,
  // hence offset 4.
  struct Case {
    const char* label;
    std::function<void(const fs::path&)> change;
    const char* mentioned;
  } cases[] = {
      {"extra file", [](const fs::path& p) { writeFile(p / "3.msg", "x"); }, "3.msg: only in"},
      {"missing file", [](const fs::path& p) { fs::remove(p / "marked.dat"); },
       "marked.dat: only in"},
      {"one byte", [](const fs::path& p) { writeFile(p / "1.msg", std::string("ab\0cD", 5)); },
       "first difference at offset 4"},
      {"longer", [](const fs::path& p) { writeFile(p / "1.msg", std::string("ab\0cde", 6)); },
       "5 and 6 bytes"},
      {"same name in another case", [](const fs::path& p) { fs::rename(p / "1.msg", p / "1.MSG"); },
       "1.MSG: only in"},
      {"permissions", [](const fs::path& p) { fs::permissions(p / "2.MSG", fs::perms::owner_all); },
       "2.MSG: permissions"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // A fresh folder per case keeps the changes from adding up, so a reported difference can only
    // come from the case at hand.
    testing::TempDir folder;
    fs::path left = folder / "left";
    fs::path right = folder / "right";
    fs::create_directory(left);
    writeFile(left / "1.msg", std::string("ab\0cd", 5));
    writeFile(left / "2.MSG", "");
    writeFile(left / "marked.dat", "1.msg\r\n");
    makeReadOnly(left / "2.MSG");
    copyDirectory(left.string(), right.string());
    c.change(right);
    std::vector<std::string> differences = compareDirectories(left.string(), right.string());
    // Ends the test here when nothing was reported, since front() on an empty vector is undefined.
    ASSERT_FALSE(differences.empty());
    EXPECT_NE(differences.front().find(c.mentioned), std::string::npos) << differences.front();
  }
}

TEST_F(DirectoryTree, ComparisonStopsDescribingAtItsLimit) {
  fs::create_directory(original());
  fs::create_directory(copy());
  for (int i = 1; i <= 5; ++i)
    writeFile(dir / "copy" / (std::to_string(i) + ".msg"), "");
  // Five files exist on one side only. With a limit of 2, two are described and one closing line
  // sums up the other three, which makes 3 entries in all.
  std::vector<std::string> differences = compareDirectories(original(), copy(), 2);
  ASSERT_EQ(differences.size(), 3u);
  EXPECT_EQ(differences.back(), "... and 3 more");
}

TEST_F(DirectoryTree, RemoveTreeTakesNestedFoldersAndReadOnlyFiles) {
  makeOriginal();
  fs::create_directories(dir / "original" / "sub" / "deeper");
  writeFile(dir / "original" / "sub" / "deeper" / "x", "x");
  // The tree holds a read-only file and a folder two levels down, so neither missing write
  // permission nor nesting may stop the removal.
  removeTree(original());
  EXPECT_FALSE(fs::exists(original()));
  // The folder is already gone here: removing a missing tree must count as done, so that a
  // clean-up can be repeated.
  EXPECT_NO_THROW(removeTree(original()));
}

}  // namespace
}  // namespace kordu::bench
