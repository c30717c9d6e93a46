// The rules by which the reference decides what kordu's file work is.
#include "reference_rules.h"

#include <gtest/gtest.h>

#include <cstring>

namespace kordu::bench {
namespace {

// Pins down the decisions behind the file work on plain values, without touching a folder: which
// names count as messages, how they sort, what makes a request, and how the list is read and
// extended. Apart from the sorting test, each test walks a table of inputs with expected results
// and names the current row in the trace. Several rows lie right at a limit, so a small change to
// a rule shows up as one failing row.
TEST(MessageFileName, TakesOnlyMessageNumbersWithTheMsgExtension) {
  struct Case {
    // Eight digits are the longest number taken, nine are too many, and a leading zero
    // disqualifies.
    const char* name;
    bool taken;
  } cases[] = {
      {"1.msg", true},     {"105.MSG", true},  {"12.Msg", true},       {"99999999.msg", true},
      {"0123.msg", false}, {"12a.msg", false}, {"7%.msg", false},      {"123456789.msg", false},
      {"12.ms", false},    {"12.msgx", false}, {"12", false},          {".msg", false},
      {"12.txt", false},   {"1.2.msg", false}, {"areafix.msg", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(isMessageFileName(c.name), c.taken);
  }
}

TEST(ListingOrder, IsByteOrderOfTheUpperCasedNames) {
  // The order is textual, not numeric: "." (2Eh) sorts before "0" (30h), so 1 comes before 10 and
  // 10 before 100, while 100 comes before 2.
  EXPECT_TRUE(listsBefore("1.msg", "10.MSG"));
  EXPECT_TRUE(listsBefore("10.MSG", "100.msg"));
  EXPECT_TRUE(listsBefore("100.msg", "2.msg"));
  EXPECT_FALSE(listsBefore("2.msg", "100.msg"));
  // Names that differ only in case are equal, so neither comes before the other, as a sort's
  // comparison requires.
  EXPECT_FALSE(listsBefore("7.msg", "7.MSG"));
  EXPECT_FALSE(listsBefore("7.MSG", "7.msg"));
  // Raw bytes would put "Z" and "_" before "a".
  EXPECT_TRUE(listsBefore("a.msg", "Z.msg"));
  // Tells upper-casing from lower-casing: "_" (5Fh) lies after "A" (41h) but before "a" (61h).
  EXPECT_TRUE(listsBefore("a.msg", "_.msg"));
  EXPECT_FALSE(listsBefore("Z.msg", "a.msg"));
}

// Copies the name without its terminating NUL, so the bytes behind it stay as the construction of
// the header left them.
MessageHeader headerWith(const char* to, char marker) {
  MessageHeader header;
  std::memcpy(header.bytes + kToNameOffset, to, std::strlen(to));
  header.bytes[kMarkerOffset] = marker;
  return header;
}

TEST(RequestCheck, AddresseeBeginsWithAreafixInAnyCaseAndMarkerIsExactly02h) {
  // Both checks are independent: " AREAFIX" with 02h is marked but no request. 06h, 82h and 03h
  // all contain the 02h bit and still do not count. The cast is there because 82h does not fit a
  // signed char, and braces reject narrowing.
  struct Case {
    const char* to;
    char marker;
    bool request;
    bool marked;
  } cases[] = {
      {"AREAFIX", 0x02, true, true},
      {"areafix", 0x06, true, false},
      {"AreaFix Robot", 0x00, true, false},
      {" AREAFIX", 0x02, false, true},
      {"AREAFI", 0x00, false, false},
      {"", 0x00, false, false},
      {"AREAFIX", static_cast<char>(0x82), true, false},
      {"AREAFIX", 0x03, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.to);
    MessageHeader header = headerWith(c.to, c.marker);
    EXPECT_EQ(isRequest(header), c.request);
    EXPECT_EQ(carriesMarker(header), c.marked);
  }
}

TEST(ListLines, SplitAsKorduReadsTheList) {
  using namespace std::string_literals;
  // CR ends a line and an LF right after it is dropped, but a lone LF stays in the text, and a CR
  // right after such an LF does too: "a\n\rb" is one line. NULs vanish, and a last line without an
  // ending still counts. "1\0" is split from "2.msg" because "\02" would be a single octal escape.
  struct Case {
    std::string data;
    std::vector<std::string> lines;
  } cases[] = {
      {"12.msg\r\n7.msg\r\n", {"12.msg", "7.msg"}},
      {"12.msg\r\n7.msg", {"12.msg", "7.msg"}},
      {"", {}},
      {"12.msg\r\n\x1A"
       "7.msg\r\n",
       {"12.msg"}},
      {"\x1A"
       "12.msg\r\n",
       {}},
      {"a\rb\r", {"a", "b"}},
      {"\r\n\r\n", {"", ""}},
      {"12.msg\n7.msg\n", {"12.msg\n7.msg\n"}},
      {"a\n\rb\r\nc\r\n", {"a\n\rb", "c"}},
      {"1\0"s
       "2.msg\r\n",
       {"12.msg"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.data));
    EXPECT_EQ(listLines(c.data), c.lines);
  }
}

TEST(ListingLine, NameColumnsMustHoldAMessageNumber) {
  // Only the first eight columns matter, and the number is empty unless the line is a message. "%"
  // gives a failure in "7%", "1A%" and "%", but "A%" is merely not a message.
  struct Case {
    const char* line;
    ListingLine kind;
    const char* number;
  } cases[] = {
      {"1        MSG       530 22-12-26  15:30", ListingLine::message, "1"},
      {"99999999 MSG       530 22-12-26  15:30", ListingLine::message, "99999999"},
      {"105", ListingLine::message, "105"},
      {"7", ListingLine::message, "7"},
      {"0123     MSG       530 22-12-26  15:30", ListingLine::notAMessage, ""},
      {"12A      MSG       530 22-12-26  15:30", ListingLine::notAMessage, ""},
      {"1 2      MSG       530 22-12-26  15:30", ListingLine::notAMessage, ""},
      {" Volume in drive C has no label", ListingLine::notAMessage, ""},
      {"File not found", ListingLine::notAMessage, ""},
      {"", ListingLine::notAMessage, ""},
      {"7%       MSG       530 22-12-26  15:30", ListingLine::failure, ""},
      {"1A%      MSG       530 22-12-26  15:30", ListingLine::failure, ""},
      {"%        MSG       530 22-12-26  15:30", ListingLine::failure, ""},
      {"A%       MSG       530 22-12-26  15:30", ListingLine::notAMessage, ""},
      {"12345678%", ListingLine::message, "12345678"},  // column 9 is not read
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    ListingJudgement judged = judgeListingLine(c.line);
    EXPECT_EQ(judged.kind, c.kind);
    EXPECT_EQ(judged.number, c.number);
  }
}

TEST(AppendPosition, IsTheFirst1AhOfTheLast128BytesElseTheEnd) {
  // 200 bytes in total, so the last 128 begin at offset 72, well behind the mark at 10, and the
  // end is used.
  std::string far = std::string(10, 'x') + '\x1A' + std::string(189, 'y');  // 1Ah 189 from the end
  std::string twoMarks = std::string(150, 'x') + "\x1A\x1A";
  struct Case {
    const char* label;
    std::string file;
    std::size_t position;
  } cases[] = {
      {"empty", "", 0},
      {"no 1Ah", "12.msg\r\n", 8},
      {"1Ah at the end", "12.msg\r\n\x1A", 8},
      {"1Ah too far back", far, 200},
      {"first of two", twoMarks, 150},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    std::size_t kept = std::min(c.file.size(), kAppendSearchLength);
    // The function sees only the tail and the full size, yet must return an offset into the whole
    // file. For the two marks the file has 152 bytes and the tail starts at 24, so tail offset 126
    // becomes 150.
    EXPECT_EQ(appendPosition(std::string_view(c.file).substr(c.file.size() - kept), c.file.size()),
              c.position);
  }
}

TEST(ChooseSpelling, ExactThenUpperCaseThenFirstInByteOrder) {
  // "MArked.dat" wins over "Marked.dat" because "A" (41h) sorts before "a" (61h) at the second
  // letter.
  struct Case {
    std::vector<std::string> matches;
    const char* chosen;
  } cases[] = {
      {{"MARKED.DAT", "marked.dat", "Marked.dat"}, "marked.dat"},
      {{"Marked.dat", "MARKED.DAT"}, "MARKED.DAT"},
      {{"marked.Dat", "MArked.dat", "Marked.dat"}, "MArked.dat"},
      {{}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.chosen);
    EXPECT_EQ(chooseSpelling("marked.dat", c.matches), c.chosen);
  }
}

}  // namespace
}  // namespace kordu::bench
