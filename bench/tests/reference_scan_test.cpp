// The reference scan does kordu's scan work: it marks and lists new requests in
// listing order, deletes marked ones and leaves everything else byte for byte.
#include "reference_scan.h"

#include <gtest/gtest.h>

#include "support/files.h"
#include "support/message_builder.h"
#include "support/temp_dir.h"

namespace kordu::bench {
namespace {

using testing::fileNames;
using testing::makeReadOnly;
using testing::messageBytes;
using testing::MessageFields;
using testing::readFile;
using testing::writeFile;

// Runs the reference scan directly on temporary folders and compares files byte for byte
// afterwards. Tests keep the bytes they wrote, let the scan work, and then expect either the same
// bytes, the same bytes with the marker set, or no file at all. The list "marked.dat" is checked
// as exact text, because the order of its names and the place where they are appended are part of
// the result.
std::string withMarker(std::string bytes) {
  bytes[186] = 0x02;
  return bytes;
}

class ReferenceScan : public testing::TempDirTest {
 protected:
  std::string write(const std::string& name, const std::string& bytes) {
    writeFile(dir / name, bytes);
    return bytes;
  }
  void scan() { referenceScan(dir.path().string()); }
};

TEST_F(ReferenceScan, MarksNewRequestsDeletesMarkedOnesAndLeavesTheRest) {
  std::string newRequest = write("12.msg", messageBytes({.attributeLow = 0x06}));
  std::string lowerCase = write("7.msg", messageBytes({.to = "areafix", .attributeLow = 0x04}));
  std::string upperName = write("11.MSG", messageBytes({.attributeLow = 0x00}));
  // Already marked, so it is deleted and not listed; it is missing from the names expected at the
  // end.
  write("3.MSG", messageBytes({.attributeLow = 0x02}));
  // The marker alone is not enough: the addressee is a person, so the file stays.
  std::string person = write("5.msg", messageBytes({.to = "Jan Kowalski", .attributeLow = 0x02}));
  std::string blankFirst = write("8.msg", messageBytes({.to = " AREAFIX"}));
  std::string leadingZero = write("0123.msg", messageBytes({}));
  std::string letters = write("12a.msg", messageBytes({}));
  // The name part is longer than eight characters, so it does not count as a message number.
  std::string notListed = write("longname00001.msg", messageBytes({}));
  // The name qualifies, but an empty file has no addressee and must not grow.
  std::string empty = write("4.msg", "");
  std::string readme = write("readme.txt", "text\r\n");
  write("msg.txt", "File not found\r\n");

  scan();

  EXPECT_EQ(readFile(dir / "12.msg"), withMarker(newRequest));
  EXPECT_EQ(readFile(dir / "7.msg"), withMarker(lowerCase));
  EXPECT_EQ(readFile(dir / "11.MSG"), withMarker(upperName));
  for (const auto& [name, bytes] : {std::pair{"5.msg", person},
                                    {"8.msg", blankFirst},
                                    {"0123.msg", leadingZero},
                                    {"12a.msg", letters},
                                    {"longname00001.msg", notListed},
                                    {"4.msg", empty},
                                    {"readme.txt", readme}}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(readFile(dir / name), bytes);
  }
  // Sorted as text, so 7 comes after 11 and 12. 11.MSG is listed in lower case while the file
  // keeps its spelling.
  EXPECT_EQ(readFile(dir / "marked.dat"), "11.msg\r\n12.msg\r\n7.msg\r\n");
  EXPECT_EQ(fileNames(dir.path()),
            (std::vector<std::string>{"0123.msg", "11.MSG", "12.msg", "12a.msg", "4.msg", "5.msg",
                                      "7.msg", "8.msg", "longname00001.msg", "marked.dat",
                                      "readme.txt"}));
}

TEST_F(ReferenceScan, ShortRequestGrowsTo187BytesWithTheMarker) {
  // The first 100 bytes still hold the addressee, so the message is recognised as a request
  // although its marker byte is missing.
  write("10.msg", messageBytes({}).substr(0, 100));
  scan();
  // 87 zeros bring the 100 bytes to 187, which makes offset 186 the last byte.
  std::string expected = messageBytes({}).substr(0, 100) + std::string(87, '\0');
  expected[186] = 0x02;
  EXPECT_EQ(readFile(dir / "10.msg"), expected);
  EXPECT_EQ(readFile(dir / "marked.dat"), "10.msg\r\n");
}

TEST_F(ReferenceScan, ReadOnlyRequestsKeepTheirBytesAndAreNeitherListedNorDeleted) {
  std::string fresh = write("2.msg", messageBytes({}));
  std::string marked = write("3.msg", messageBytes({.attributeLow = 0x02}));
  makeReadOnly(dir / "2.msg");
  makeReadOnly(dir / "3.msg");
  scan();
  EXPECT_EQ(readFile(dir / "2.msg"), fresh);
  EXPECT_EQ(readFile(dir / "3.msg"), marked);
  // No "marked.dat" appears either: a request whose marker cannot be written is not listed, and
  // with no other names there is nothing to create a list for.
  EXPECT_EQ(fileNames(dir.path()), (std::vector<std::string>{"2.msg", "3.msg"}));
}

TEST_F(ReferenceScan, AppendsToAnExistingListAsKorduDoes) {
  // New names go in at the first 1Ah within the last 128 bytes, else at the end. With 200 bytes
  // behind it the mark at offset 7 is out of reach, since that file has 208 bytes and the search
  // starts at 80. No line end is added first, so "1.msg" runs into "20.msg". 20.msg comes before
  // 9.msg because "2" sorts before "9".
  struct Case {
    const char* label;
    const char* listName;
    std::string before;
    std::string after;
  } cases[] = {
      {"plain end", "marked.dat", "1.msg\r\n", "1.msg\r\n20.msg\r\n9.msg\r\n"},
      {"1Ah at the end is overwritten", "marked.dat", "1.msg\r\n\x1A",
       "1.msg\r\n20.msg\r\n9.msg\r\n"},
      {"1Ah with bytes behind it", "marked.dat", "1.msg\r\n\x1Axyz\x1A",
       "1.msg\r\n20.msg\r\n9.msg\r\n"},
      {"1Ah too far back stays", "marked.dat", "1.msg\r\n\x1A" + std::string(200, 'z'),
       "1.msg\r\n\x1A" + std::string(200, 'z') + "20.msg\r\n9.msg\r\n"},
      {"no line end before", "marked.dat", "1.msg", "1.msg20.msg\r\n9.msg\r\n"},
      {"upper-case list name", "MARKED.DAT", "1.msg\r\n", "1.msg\r\n20.msg\r\n9.msg\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    testing::TempDir folder;
    writeFile(folder / "20.msg", messageBytes({}));
    writeFile(folder / "9.msg", messageBytes({}));
    writeFile(folder / c.listName, c.before);
    referenceScan(folder.path().string());
    EXPECT_EQ(readFile(folder / c.listName), c.after);
    // Two messages and one list: a list named "MARKED.DAT" is extended in place, with no second
    // one beside it.
    EXPECT_EQ(fileNames(folder.path()).size(), 3u);
  }
}

TEST_F(ReferenceScan, ReadOnlyListTakesNoNamesButRequestsAreStillMarked) {
  std::string request = write("6.msg", messageBytes({}));
  write("marked.dat", "1.msg\r\n");
  // Only the list is protected. The request is still marked, so a later scan would see it as
  // processed although its name was not recorded.
  makeReadOnly(dir / "marked.dat");
  scan();
  EXPECT_EQ(readFile(dir / "marked.dat"), "1.msg\r\n");
  EXPECT_EQ(readFile(dir / "6.msg"), withMarker(request));
}

TEST_F(ReferenceScan, DirectoryWithoutRequestsGetsNoList) {
  // The file is a valid message, but not for areafix, so the scan has no name to write and creates
  // no empty list.
  write("1.msg", messageBytes({.to = "Ole Hansen"}));
  scan();
  EXPECT_EQ(fileNames(dir.path()), std::vector<std::string>{"1.msg"});
}

}  // namespace
}  // namespace kordu::bench
