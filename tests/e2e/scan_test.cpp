// Scan runs of the built kordu with output redirected.
#include <gtest/gtest.h>

#include <fstream>

#include "support/netmail_fixture.h"
#include "support/title_text.h"

namespace kordu::testing {
namespace {

using Lines = std::vector<std::string>;

// The expected texts in this group copy the program's output to the letter, doubled spaces and
// spelling included, because the tests compare whole lines. The word netmail here is the folder
// name read from kordu.cfg; the test with the 52-character folder builds the same line with
// another name.
const std::string kScanning = "Scanning netmail  For New Areafix Request....";

std::string resetting(const std::string& name) {
  return "Resetting the recieved bit in " + name + " for areafix!!!!";
}

// The count covers requests marked in this run, not deleted ones. With nothing marked the line is
// absent, so tests of such runs leave it out rather than expect summary(0).
std::string summary(int count) {
  return " " + std::to_string(count) +
         "  Areafix messages updated and ready to be scanned by Areafix ";
}

Lines newRequestLines(const std::string& from, const std::string& name) {
  return {blankLine(), fromLine(from), blankLine(), resetting(name)};
}

// The second block for a request whose marker was already 02h. Unlike the resetting line, the
// killing line shows the name with its folder.
Lines processedRequestLines(const std::string& from, const std::string& name) {
  return {blankLine(), fromLine(from), blankLine(), "This message has already been processed !!",
          "Killing netmail\\" + name};
}

// Joins blocks of lines in order. Because each part is a Lines, a single line can be passed in
// braces, as in {summary(1)}.
Lines concat(std::initializer_list<Lines> parts) {
  Lines all;
  for (const auto& part : parts)
    all.insert(all.end(), part.begin(), part.end());
  return all;
}

// Must stay below kScanning: objects at namespace scope in one file are initialized in order of
// definition, and this one copies that string.
const Lines kHeading{std::string(kTitleLine), kScanning};

// Only byte 186 may differ between a message before and after a scan.
void expectOnlyMarkerChanged(const std::string& before, const std::string& after) {
  // A message too short to hold byte 186 grows to 187 bytes, so one of 100 bytes must come back as
  // 187. Checking the size first, with ASSERT, keeps the indexing below within range.
  ASSERT_EQ(after.size(), std::max<std::size_t>(before.size(), 187));
  for (std::size_t i = 0; i < after.size(); ++i) {
    if (i == 186) continue;
    // Bytes that the scan had to add before the marker must be NUL. For a 100-byte message these
    // are bytes 100 to 185.
    char original = i < before.size() ? before[i] : '\0';
    ASSERT_EQ(after[i], original) << "byte " << i;
  }
  EXPECT_EQ(after[186], '\x02');
}

class Scan : public NetmailTest {};

// The attribute values show that the whole byte decides, not one bit: 06h contains the bit 02h and
// still counts as new, while exactly 02h means processed. Marking replaces the byte, so 06h and
// 80h both end as 02h.
TEST_F(Scan, MarksNewRequestsListsThemAndDeletesProcessedOnes) {
  addMessage("1.msg", {.from = "Jonna", .to = "Sysop", .attributeLow = 0x04});
  addMessage("2.msg", {.from = "Pekka", .to = "AREAFIX", .attributeLow = 0x00});
  addMessage("3.msg", {.from = "Marta", .to = "areafix", .attributeLow = 0x06});
  addMessage("4.msg", {.from = "Jonna", .to = "AREAFIX", .attributeLow = 0x02});
  addMessage("10.msg", {.from = "Lauri", .to = "Areafix Robot", .attributeLow = 0x80});
  // Has no .msg name, so it must outlive the scan unread and unreported.
  writeFile(netmail() / "notes.txt", "not a message");
  std::string one = message("1.msg"), two = message("2.msg"), three = message("3.msg");
  std::string ten = message("10.msg");

  ProgramResult result = runKordu();

  EXPECT_EQ(result.exitStatus, 0);
  // Listed by upper-cased name: 1, 10, 2, 3, 4.
  EXPECT_EQ(NetmailTest::linesOf(result.output), concat({kHeading,
                                                         newRequestLines("Lauri", "10.msg"),
                                                         newRequestLines("Pekka", "2.msg"),
                                                         newRequestLines("Marta", "3.msg"),
                                                         processedRequestLines("Jonna", "4.msg"),
                                                         {summary(3)}}));
  EXPECT_EQ(message("1.msg"), one);
  expectOnlyMarkerChanged(two, message("2.msg"));
  expectOnlyMarkerChanged(three, message("3.msg"));
  expectOnlyMarkerChanged(ten, message("10.msg"));
  EXPECT_FALSE(exists("4.msg"));
  // Names are appended in the order of marking. The deleted 4.msg is not among them, as only newly
  // marked requests are listed.
  EXPECT_EQ(message("marked.dat"), "10.msg\r\n2.msg\r\n3.msg\r\n");
  // Also shows that the listing, msg.txt, is gone once the scan ends.
  EXPECT_EQ(fileNames(netmail()), (std::vector<std::string>{"1.msg", "10.msg", "2.msg", "3.msg",
                                                            "marked.dat", "notes.txt"}));
}

TEST_F(Scan, SecondScanDeletesWhatTheFirstMarked) {
  addMessage("7.msg", {.from = "Pekka"});
  runKordu();
  // An ASSERT, since the second scan proves nothing unless the first one marked the request.
  ASSERT_EQ(message("marked.dat"), "7.msg\r\n");

  ProgramResult second = runKordu();

  EXPECT_EQ(NetmailTest::linesOf(second.output),
            concat({kHeading, processedRequestLines("Pekka", "7.msg")}));
  EXPECT_FALSE(exists("7.msg"));
  // Deleting a request leaves its name in the list; the second scan neither removes it nor adds it
  // again.
  EXPECT_EQ(message("marked.dat"), "7.msg\r\n");
}

TEST_F(Scan, EmptyFolderShowsNoSummaryAndLeavesNoListing) {
  // A listing left from earlier must not survive. The folder ends up empty, so a scan that marks
  // nothing creates no marked.dat either.
  writeFile(netmail() / "msg.txt", "an old listing");
  ProgramResult result = runKordu();
  EXPECT_EQ(result.exitStatus, 0);
  EXPECT_EQ(NetmailTest::linesOf(result.output), kHeading);
  EXPECT_TRUE(fileNames(netmail()).empty());
}

TEST_F(Scan, MessageSizes) {
  std::string full = messageBytes({.from = "Big", .text = std::string(60000, 'x')});
  // An empty message has no addressee to match: it is not marked, listed or lengthened.
  writeFile(netmail() / "1.msg", "");
  // Cut at 100 bytes, the message still holds its addressee but has no byte 186. It counts as a
  // new request, and marking it extends the file.
  writeFile(netmail() / "2.msg", full.substr(0, 100));
  // The smallest size that already holds the marker, as its last byte, so the file must not grow.
  writeFile(netmail() / "3.msg", full.substr(0, 187));
  writeFile(netmail() / "4.msg", full.substr(0, 190));
  writeFile(netmail() / "5.msg", full);

  ProgramResult result = runKordu();

  EXPECT_EQ(message("1.msg"), "");
  for (const char* name : {"2.msg", "3.msg", "4.msg", "5.msg"}) {
    SCOPED_TRACE(name);
    // Rebuilds the bytes written above for each name, picked by its first digit.
    std::string before = full.substr(0, std::string(name) == "5.msg" ? full.size()
                                        : name[0] == '2'             ? 100
                                        : name[0] == '3'             ? 187
                                                                     : 190);
    expectOnlyMarkerChanged(before, message(name));
  }
  EXPECT_EQ(message("marked.dat"), "2.msg\r\n3.msg\r\n4.msg\r\n5.msg\r\n");
  EXPECT_EQ(NetmailTest::lastLineOf(result.output), summary(4));
}

// The comparison ignores case and looks at the first seven characters only, so AREAFIXER matches.
// A leading space, a missing last letter or a byte 80h in place of the F prevents a match.
TEST_F(Scan, AddresseeMustBeginWithAreafix) {
  struct Case {
    const char* name;
    std::string to;
    bool request;
  };
  const Case cases[] = {{"1.msg", "areafix", true},        {"2.msg", " AREAFIX", false},
                        {"3.msg", "AREAFIXER", true},      {"4.msg", "AREAFI", false},
                        {"5.msg", "Areafix please", true}, {"6.msg", "AREA\x80IX", false}};
  for (const auto& c : cases)
    addMessage(c.name, {.to = c.to});
  runKordu();
  std::string expected;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(message(c.name)[186], c.request ? '\x02' : '\x00');
    // The cases stand in name order, which is the order of the scan, so the expected list can be
    // built along the way.
    if (c.request) expected += std::string(c.name) + "\r\n";
  }
  EXPECT_EQ(message("marked.dat"), expected);
}

TEST_F(Scan, SenderBytesShowAsStoredWithoutNuls) {
  // The explicit length keeps the NUL inside the string; without it the name would end at "Ann".
  std::string from("Ann\0zz", 6);
  addMessage("1.msg", {.from = from});
  std::string expectedFrom = "Annzz";
  ProgramResult result = runKordu();
  // Lines count from 0: the title, the scanning line, a blank line, then the sender at 3.
  EXPECT_EQ(NetmailTest::lineAt(result.output, 3), fromLine(expectedFrom));
}

TEST_F(Scan, ReadOnlyNewRequestIsNeitherCountedNorListed) {
  addMessage("1.msg", {.from = "Ro"});
  addMessage("2.msg", {.from = "Rw"});
  makeReadOnly(netmail() / "1.msg");
  std::string before = message("1.msg");

  ProgramResult result = runKordu();

  // The resetting line comes out before the write is tried, so the error follows a complete
  // request block. Only the request that was really marked reaches the summary and the list.
  EXPECT_EQ(NetmailTest::linesOf(result.output), concat({kHeading,
                                                         newRequestLines("Ro", "1.msg"),
                                                         {" Error opening msg"},
                                                         newRequestLines("Rw", "2.msg"),
                                                         {summary(1)}}));
  EXPECT_EQ(message("1.msg"), before);
  EXPECT_EQ(message("marked.dat"), "2.msg\r\n");
}

TEST_F(Scan, ReadOnlyProcessedRequestStays) {
  addMessage("1.msg", {.from = "Ro", .attributeLow = 0x02});
  makeReadOnly(netmail() / "1.msg");
  ProgramResult result = runKordu();
  // The error takes the place of the killing line, and since nothing was marked there is no
  // summary.
  EXPECT_EQ(NetmailTest::linesOf(result.output),
            concat({kHeading,
                    {blankLine(), fromLine("Ro"), blankLine(),
                     "This message has already been processed !!", " Error opening msg"}}));
  EXPECT_TRUE(exists("1.msg"));
  EXPECT_FALSE(exists("marked.dat"));
}

TEST_F(Scan, PercentInNameIsReportedAndTheScanGoesOn) {
  addMessage("1%.msg");
  addMessage("2.msg", {.from = "Next"});
  ProgramResult result = runKordu();
  // The message cannot be opened under this name, so the error appears without a sender line, and
  // the next message is handled as usual.
  EXPECT_EQ(
      NetmailTest::linesOf(result.output),
      concat({kHeading, {" Error opening msg"}, newRequestLines("Next", "2.msg"), {summary(1)}}));
  EXPECT_EQ(message("1%.msg")[186], '\x00');
}

// A 1Ah that ends the list is dropped before the new name is appended. A list without a final line
// end gets none added, so the names run together as 8.msg5.msg. A 1Ah with 200 bytes after it is
// kept, and the name goes to the real end of the file.
TEST_F(Scan, ProcessedListAppendRules) {
  struct Case {
    const char* name;
    std::string before;
    std::string after;
  };
  const std::string far = "9.msg\r\n\x1A" + std::string(200, 'x');
  const Case cases[] = {
      {"EndsIn1A", "8.msg\r\n\x1A", "8.msg\r\n5.msg\r\n"},
      {"NoFinalLineEnd", "8.msg", "8.msg5.msg\r\n"},
      {"Far1AStays", far, far + "5.msg\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    addMessage("5.msg");
    writeFile(netmail() / "marked.dat", c.before);
    runKordu();
    EXPECT_EQ(message("marked.dat"), c.after);
    std::filesystem::remove(netmail() / "5.msg");
  }
}

TEST_F(Scan, RequestsBeyondTheThousandthLineAreMarked) {
  for (int number = 1; number <= 1200; ++number) {
    // Only these two of the 1200 messages are requests, so the summary must count 2, not the
    // messages read.
    bool request = number == 1100 || number == 1199;
    addMessage(std::to_string(number) + ".msg", {.to = request ? "AREAFIX" : "Sysop"});
  }
  ProgramResult result = runKordu();
  EXPECT_EQ(message("1100.msg")[186], '\x02');
  EXPECT_EQ(message("1199.msg")[186], '\x02');
  EXPECT_EQ(message("marked.dat"), "1100.msg\r\n1199.msg\r\n");
  EXPECT_EQ(NetmailTest::lastLineOf(result.output), summary(2));
}

TEST_F(Scan, DirectoryNamedLikeAMessageIsNoRequest) {
  std::filesystem::create_directory(netmail() / "3.msg");
  addMessage("4.msg");
  ProgramResult result = runKordu();
  // The listing includes the directory, but opening it as a message fails. That costs one error
  // line, and the scan goes on to 4.msg.
  EXPECT_EQ(NetmailTest::linesOf(result.output), concat({kHeading,
                                                         {" Error opening msg"},
                                                         newRequestLines("Sysop Tester", "4.msg"),
                                                         {summary(1)}}));
  EXPECT_TRUE(std::filesystem::is_directory(netmail() / "3.msg"));
}

// "12.msg" and "12.MSG" are two host files but one DOS name: the listing
// shows it twice, and the second line opens the file that the first marked.
TEST_F(Scan, MessageListedTwiceIsMarkedOnceAndKept) {
  addMessage("12.msg", {.from = "Lower"});
  addMessage("12.MSG", {.from = "Upper"});
  std::string lower = message("12.msg"), upper = message("12.MSG");
  ProgramResult result = runKordu();
  // On the second line the file already carries 02h, which in a later scan would mean deletion.
  // Marked in this same run, it must yield no killing line and no second count.
  EXPECT_EQ(NetmailTest::linesOf(result.output),
            concat({kHeading, newRequestLines("Lower", "12.msg"), {summary(1)}}));
  expectOnlyMarkerChanged(lower, message("12.msg"));
  EXPECT_EQ(message("12.MSG"), upper);
  EXPECT_EQ(message("marked.dat"), "12.msg\r\n");
}

// The longest folder name that the listing command can hold; one more is
// refused before any command runs (the start failures in startup_test.cpp).
TEST_F(Scan, FolderNameOf52CharactersIsListed) {
  std::string name52(52, 'n');
  std::filesystem::create_directory(dir / name52);
  writeFile(dir / "kordu.cfg", name52 + "\r\n");
  // A name that is too long ends the run before any heading is printed, so seeing this line shows
  // that 52 characters were accepted.
  EXPECT_EQ(NetmailTest::lineAt(runKordu().output, 1),
            "Scanning " + name52 + "  For New Areafix Request....");
}

// An interpreter of the test's own writes the listing, so that the scan can
// be fed lines that kordu-command never writes.
TEST_F(Scan, ListingLinesOfAnyShape) {
  addMessage("1.msg", {.from = "First"});
  addMessage("12.msg", {.from = "Twelve"});
  std::filesystem::path interpreter = dir / "lister";
  // The script ignores its arguments and writes relative to the run folder. The shell's printf
  // turns %%%% into two percent signs, and the last line, 12, has neither an extension nor a line
  // end.
  writeFile(interpreter,
            "#!/bin/sh\n"
            "printf ' Volume\\r\\n\\r\\n%%%% bad\\r\\n1        MSG\\r\\n\\r\\n"
            "2A5      MSG\\r\\n12' > netmail/msg.txt\n");
  std::filesystem::permissions(interpreter, std::filesystem::perms::owner_all);
  // A request in its own right, it would be marked if the scan dropped the letter from 2A5 and
  // read 25.
  addMessage("25.msg", {.from = "NotMe"});

  ProgramResult result = runProgram(
      {.workingDirectory = dir.path(), .environment = {{"COMSPEC", interpreter.string()}}});

  // The error belongs to the line of percent signs, as it precedes the block for 1.msg. The
  // heading, the empty lines and 2A5 print nothing, while the unfinished last line still leads to
  // 12.msg.
  EXPECT_EQ(NetmailTest::linesOf(result.output), concat({kHeading,
                                                         {" Error opening msg"},
                                                         newRequestLines("First", "1.msg"),
                                                         newRequestLines("Twelve", "12.msg"),
                                                         {summary(2)}}));
  EXPECT_EQ(message("25.msg")[186], '\x00');
  EXPECT_FALSE(exists("msg.txt"));
}

}  // namespace
}  // namespace kordu::testing
