// The scan appends each new request to the processed list that the folder
// already holds, under whichever spelling it has, one name after the other:
// the list is opened again for every name, and where each name goes
// depends on the list's end as the names before left it. The folder may
// also hold an old listing, whose deletion reads the folder before the
// listing command runs.
#include <gtest/gtest.h>

#include <ostream>

#include "support/netmail_fixture.h"
#include "support/screen_lines.h"

namespace kordu::testing {
namespace {

struct SpellingCase {
  const char* listName;
  const char* oldListing;  // nullptr: none
};

void PrintTo(const SpellingCase& spelling, std::ostream* out) {
  *out << spelling.listName << " " << (spelling.oldListing ? spelling.oldListing : "-");
}

class ProcessedListAppend : public NetmailTest {
 protected:
  // Three new requests under the three kinds of spelling a lookup meets
  // (as listed, upper-cased, mixed-case) and a message that is none.
  void addRequests() {
    addMessage("1.msg", {.from = "One"});
    addMessage("2.MSG", {.from = "Two"});
    addMessage("3.msg", {.to = "Sysop"});
    addMessage("4.Msg", {.from = "Four"});
  }

  static Lines scannedLines() {
    return concat({scanHeading(),
                   newRequestLines("One", "1.msg"),
                   newRequestLines("Two", "2.msg"),
                   newRequestLines("Four", "4.msg"),
                   {summary(3)}});
  }
};

class ListSpelling : public ProcessedListAppend,
                     public ::testing::WithParamInterface<SpellingCase> {};

TEST_P(ListSpelling, NamesAreAppendedToTheListAsSpelt) {
  const SpellingCase& spelling = GetParam();
  addRequests();
  writeFile(netmail() / spelling.listName, "90.msg\r\n");
  if (spelling.oldListing) writeFile(netmail() / spelling.oldListing, "old listing\r\n");

  ProgramResult result = runKordu();

  EXPECT_EQ(result.exitStatus, 0);
  EXPECT_EQ(linesOf(result.output), scannedLines());
  EXPECT_EQ(fileNames(netmail()),
            (std::vector<std::string>{"1.msg", "2.MSG", "3.msg", "4.Msg", spelling.listName}));
  EXPECT_EQ(message(spelling.listName), "90.msg\r\n1.msg\r\n2.msg\r\n4.msg\r\n");
}

const SpellingCase kSpellings[] = {
    {"Marked.Dat", nullptr}, {"Marked.Dat", "Msg.Txt"}, {"Marked.Dat", "MSG.TXT"},
    {"MARKED.DAT", nullptr}, {"MARKED.DAT", "Msg.Txt"}, {"MARKED.DAT", "MSG.TXT"},
    {"marked.dat", nullptr}, {"marked.dat", "Msg.Txt"}, {"marked.dat", "MSG.TXT"},
};

INSTANTIATE_TEST_SUITE_P(Spellings, ListSpelling, ::testing::ValuesIn(kSpellings),
                         [](const auto& info) {
                           std::string name = info.param.listName;
                           name += info.param.oldListing ? std::string("_") + info.param.oldListing
                                                         : "_NoListing";
                           for (char& c : name)
                             c = c == '.' ? '_' : c;
                           return name;
                         });

// Each name starts at the first 1Ah within the list's last 128 bytes as the
// names before it left them, else at the end; nothing is cut off.
TEST_F(ProcessedListAppend, EachNameStartsAtTheEndOfTextMarkOfTheListAsItIsThen) {
  struct Case {
    const char* what;
    std::string before;
    std::string after;
  };
  const std::string longTail(200, 'x');
  const Case cases[] = {
      {"a 1Ah at the end", "90.msg\r\n\x1A", "90.msg\r\n1.msg\r\n2.msg\r\n4.msg\r\n"},
      {"a second 1Ah that the first name leaves in the last bytes",
       "90.msg\r\n\x1A"
       "abcdefghij\x1Azz",
       "90.msg\r\n1.msg\r\nghij2.msg\r\n4.msg\r\n"},
      // The whole of a list of 128 bytes is its last 128 bytes: the first
      // name goes over its first byte, and leaves no 1Ah for the next.
      {"a 1Ah exactly 128 bytes from the end", "\x1A" + std::string(127, 'y'),
       "1.msg\r\n" + std::string(121, 'y') + "2.msg\r\n4.msg\r\n"},
      {"1Ah only before the last 128 bytes", "90.msg\r\n\x1A" + longTail,
       "90.msg\r\n\x1A" + longTail + "1.msg\r\n2.msg\r\n4.msg\r\n"},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.what);
    std::filesystem::remove_all(netmail());
    std::filesystem::create_directory(netmail());
    addRequests();
    writeFile(netmail() / "marked.dat", test.before);

    ProgramResult result = runKordu();

    EXPECT_EQ(linesOf(result.output), scannedLines());
    EXPECT_EQ(message("marked.dat"), test.after);
  }
}

}  // namespace
}  // namespace kordu::testing
