// Clean-up runs (kordu KILL) of the built kordu with output redirected.
#include <gtest/gtest.h>

#include "support/netmail_fixture.h"
#include "support/title_text.h"

namespace kordu::testing {
namespace {

using Lines = std::vector<std::string>;

// The trailing blanks belong to the expected output; trimming them breaks every comparison that
// begins with heading().
const std::string kBanner =
    "              ********* Cleaning Processed Areafix Messages *********        ";
// Closes the failure path. A run that prints it prints no total.
const std::string kRebuilding = "REBUILDING DATA FILE....... PLEASE RUN KORDU KILL AGAIN";

Lines heading() {
  return {std::string(kTitleLine), kBanner};
}

// The first line comes before the deletion and the second only after it succeeded, so a message
// passed over or refused shows the "Killing" line alone.
Lines killed(const std::string& name) {
  return {"Killing netmail\\" + name, "Killed netmail\\" + name};
}

// Counts the list lines that were carried out, not the files: a wildcard line adds one however
// many files it deletes.
std::string total(int count) {
  return "Killed  " + std::to_string(count) + " Processed Areafix Messages";
}

// The list line appears as it was read, without the folder that the "Killing" line puts before it.
std::string errorLine(const std::string& listLine) {
  return "ERROR DELETING MESSAGES ==> " + listLine + " MAY NOT EXIST !!";
}

// Joins expected blocks in output order; a single line is passed as a block of one, as in
// {total(2)}.
Lines concat(std::initializer_list<Lines> parts) {
  Lines all;
  for (const auto& part : parts)
    all.insert(all.end(), part.begin(), part.end());
  return all;
}

class Cleanup : public NetmailTest {
 protected:
  // Uses the fixture's default message, which the scan takes for a request, with the 0x02 bit that
  // marks it processed. Clean-up deletes a message listed by name only when both hold.
  void addProcessed(const std::string& name) { addMessage(name, {.attributeLow = 0x02}); }
  // Writes the bytes as given, so a test decides on line ends, NULs and a missing last line end.
  void writeList(const std::string& bytes) { writeFile(netmail() / "marked.dat", bytes); }
  Lines kill() { return linesOf(runKordu({"KILL"}).output); }
};

TEST_F(Cleanup, ScanThenCleanupLeavesOnlyMessagesThatWereNoRequests) {
  addMessage("1.msg", {.to = "Sysop"});
  addMessage("2.msg");
  addMessage("3.msg", {.to = "areafix"});
  addMessage("5.msg", {.to = "Jonna"});
  // Kept before the scan, so the comparisons at the end show that neither run changed a byte of
  // the messages that were no requests.
  std::string one = message("1.msg"), five = message("5.msg");
  runKordu();
  ASSERT_EQ(message("marked.dat"), "2.msg\r\n3.msg\r\n");

  EXPECT_EQ(kill(), concat({heading(), killed("2.msg"), killed("3.msg"), {total(2)}}));
  EXPECT_EQ(fileNames(netmail()), (std::vector<std::string>{"1.msg", "5.msg"}));
  EXPECT_EQ(message("1.msg"), one);
  EXPECT_EQ(message("5.msg"), five);
}

TEST_F(Cleanup, ModeWordInAnyCase) {
  for (std::vector<std::string> tail :
       {std::vector<std::string>{"kill"}, {"Kill"}, {"  KILL"}, {"KiLl"}}) {
    SCOPED_TRACE(tail[0]);
    // Written anew in each round, because a clean-up run deletes the list.
    writeList("");
    EXPECT_EQ(linesOf(runKordu(tail).output), concat({heading(), {total(0)}}));
    EXPECT_FALSE(exists("marked.dat"));
  }
}

// The whole tail has to be the mode word: blanks before it are accepted, but a blank after it, a
// tab before it or a second argument makes the run a scan. The surviving marked.dat confirms this,
// since clean-up would have deleted it.
TEST_F(Cleanup, OtherTailsScan) {
  for (std::vector<std::string> tail : std::vector<std::vector<std::string>>{
           {"KILL", "x"}, {"KILL "}, {"KILLS"}, {"\tKILL"}, {"--help", "now"}}) {
    SCOPED_TRACE(tail[0]);
    writeList("");
    Lines lines = linesOf(runKordu(tail).output);
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[1], "Scanning netmail  For New Areafix Request....");
    EXPECT_TRUE(exists("marked.dat"));
  }
}

TEST_F(Cleanup, EmptyListIsDeleted) {
  writeList("");
  EXPECT_EQ(kill(), concat({heading(), {total(0)}}));
  EXPECT_FALSE(exists("marked.dat"));
}

// Without a list there is no total and no error, and 2.msg stays although it is processed: only
// what the list names is deleted.
TEST_F(Cleanup, MissingListEndsAtOnce) {
  addProcessed("2.msg");
  EXPECT_EQ(kill(), heading());
  EXPECT_TRUE(exists("2.msg"));
}

// A missing message is no failure. The run goes on to 4.msg, and the total is 2 for three lines.
TEST_F(Cleanup, MessageThatIsGoneIsPassedOver) {
  addProcessed("2.msg");
  addProcessed("4.msg");
  writeList("2.msg\r\n3.msg\r\n4.msg\r\n");
  EXPECT_EQ(
      kill(),
      concat(
          {heading(), killed("2.msg"), {"Killing netmail\\3.msg"}, killed("4.msg"), {total(2)}}));
  EXPECT_TRUE(fileNames(netmail()).empty());
}

// The check for a processed request does not apply to a wildcard line: 5.msg goes too, though it
// is addressed to Sysop. Two files deleted by one line count as 1.
TEST_F(Cleanup, WildcardLineDeletesEveryMatchAndCountsOnce) {
  addProcessed("2.msg");
  addMessage("5.msg", {.to = "Sysop"});
  writeFile(netmail() / "keep.txt", "x");
  writeList("*.msg\r\n");
  EXPECT_EQ(kill(), concat({heading(), killed("*.msg"), {total(1)}}));
  EXPECT_EQ(fileNames(netmail()), (std::vector<std::string>{"keep.txt"}));
}

TEST_F(Cleanup, NameThatNoLongerHoldsAProcessedRequestIsLeftAlone) {
  addMessage("2.msg", {.to = "Sysop", .attributeLow = 0x02});  // renumbered: another message
  addMessage("3.msg", {.attributeLow = 0x00});                 // a request not yet marked
  // Cut off at 150 bytes, so it cannot be read as a whole message, although its processed bit was
  // set.
  writeFile(netmail() / "4.msg", messageBytes({.attributeLow = 0x02}).substr(0, 150));
  addProcessed("5.msg");
  // The list may even name itself. That line deletes nothing; marked.dat goes only with the normal
  // end of the run, after 5.msg has been handled.
  writeList("2.msg\r\n3.msg\r\n4.msg\r\nmarked.dat\r\n5.msg\r\n");
  EXPECT_EQ(kill(), concat({heading(),
                            {"Killing netmail\\2.msg", "Killing netmail\\3.msg",
                             "Killing netmail\\4.msg", "Killing netmail\\marked.dat"},
                            killed("5.msg"),
                            {total(1)}}));
  EXPECT_EQ(fileNames(netmail()), (std::vector<std::string>{"2.msg", "3.msg", "4.msg"}));
}

// The first failed deletion ends the run: 2.msg stays deleted, 4.msg is not tried, no total is
// shown, and the list is deleted all the same.
TEST_F(Cleanup, ReadOnlyMessageTakesTheFailurePath) {
  addProcessed("2.msg");
  addProcessed("3.msg");
  addProcessed("4.msg");
  makeReadOnly(netmail() / "3.msg");
  writeList("2.msg\r\n3.msg\r\n4.msg\r\n");
  EXPECT_EQ(kill(), concat({heading(),
                            killed("2.msg"),
                            {"Killing netmail\\3.msg", errorLine("3.msg"), kRebuilding}}));
  EXPECT_EQ(fileNames(netmail()), (std::vector<std::string>{"3.msg", "4.msg"}));
}

TEST_F(Cleanup, LinesLeavingTheMessageDirectoryAreRefused) {
  std::filesystem::create_directory(dir / "elsewhere");
  // Both outside files are processed requests, so their contents would pass; only the form of the
  // name can keep them from being deleted.
  writeFile(dir / "elsewhere" / "1.msg", messageBytes({.attributeLow = 0x02}));
  writeFile(dir / "victim.msg", messageBytes({.attributeLow = 0x02}));
  for (std::string line :
       {"..\\victim.msg", "../victim.msg", "C:\\victim.msg", "..\\elsewhere\\*.msg", "\\tmp\\x"}) {
    SCOPED_TRACE(line);
    addProcessed("2.msg");
    // 2.msg follows the refused line and must survive, which shows that the run stops there
    // instead of skipping the line.
    writeList(line + "\r\n2.msg\r\n");
    EXPECT_EQ(kill(),
              concat({heading(), {"Killing netmail\\" + line, errorLine(line), kRebuilding}}));
    EXPECT_TRUE(std::filesystem::exists(dir / "victim.msg"));
    EXPECT_TRUE(std::filesystem::exists(dir / "elsewhere" / "1.msg"));
    EXPECT_TRUE(exists("2.msg"));
    EXPECT_FALSE(exists("marked.dat"));
  }
}

TEST_F(Cleanup, ListBytesOfAnyShape) {
  struct Case {
    const char* name;
    std::string list;
    Lines expected;
    std::vector<std::string> remaining;
  };
  // The NUL case passes its length, 8, because a plain C string would end at the NUL. The 0x1A
  // literal is split, or the 3 after it would be read as part of the hex escape. That byte ends
  // the list, so 3.msg stays.
  const Case cases[] = {
      {"NulsDropped",
       std::string("2.m\0sg\r\n", 8),
       concat({killed("2.msg"), {total(1)}}),
       {"3.msg"}},
      {"EndOfFileMark",
       "2.msg\r\n\x1A"
       "3.msg\r\n",
       concat({killed("2.msg"), {total(1)}}),
       {"3.msg"}},
      {"NoFinalLineEnd",
       "2.msg\r\n3.msg",
       concat({killed("2.msg"), killed("3.msg"), {total(2)}}),
       {}},
      // LF alone ends no line: one name holding LFs, refused by the name rules.
      {"LineFeedsOnly",
       "2.msg\n3.msg\n",
       {"Killing netmail\\2.msg", "3.msg", "", "ERROR DELETING MESSAGES ==> 2.msg", "3.msg",
        " MAY NOT EXIST !!", kRebuilding},
       {"2.msg", "3.msg"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    addProcessed("2.msg");
    addProcessed("3.msg");
    writeList(c.list);
    EXPECT_EQ(kill(), concat({heading(), c.expected}));
    std::vector<std::string> remaining = fileNames(netmail());
    EXPECT_EQ(remaining, c.remaining);
    // Clears what a case left, so that the next one begins with just its own two messages.
    for (const auto& name : remaining)
      std::filesystem::remove(netmail() / name);
  }
}

TEST_F(Cleanup, LongLineWrapsNothingInRedirectedOutput) {
  // With "Killing netmail\" before it the line has 96 characters, more than an 80-column screen
  // holds, and must still come out as one. No such file exists, so the total is 0.
  std::string name(80, 'a');
  writeList(name + "\r\n");
  EXPECT_EQ(kill(), concat({heading(), {"Killing netmail\\" + name}, {total(0)}}));
}

// A line that no text can hold cannot be read: the failure path shows the
// line read before it, deletes the list, and what was deleted stays deleted.
TEST_F(Cleanup, LineLongerThanATextTakesTheFailurePath) {
  addProcessed("1.msg");
  addProcessed("2.msg");
  writeList("1.msg\r\n" + std::string(40000, 'a') + "\r\n2.msg\r\n");
  EXPECT_EQ(kill(), concat({heading(), killed("1.msg"), {errorLine("1.msg"), kRebuilding}}));
  EXPECT_EQ(fileNames(netmail()), (std::vector<std::string>{"2.msg"}));
}

// A missing folder is a failure, unlike a missing list in a folder that exists. No list line was
// read yet, hence the two blanks after the arrow. The failure path then fails itself when it
// deletes the list, and its report carries that step's address, 3200:0050.
TEST_F(Cleanup, MissingMessageDirectory) {
  writeFile(dir / "kordu.cfg", "nowhere\r\n");
  ProgramResult result = runKordu({"KILL"});
  Lines lines = linesOf(result.output);
  ASSERT_GE(lines.size(), 6u) << result.output;
  EXPECT_EQ(Lines(lines.begin(), lines.begin() + 4),
            concat({heading(), {"ERROR DELETING MESSAGES ==>  MAY NOT EXIST !!", kRebuilding}}));
  EXPECT_EQ(lines[4], "");
  EXPECT_EQ(lines[5], "File not found in line 89 of module DERIR    at address 3200:0050");
}

}  // namespace
}  // namespace kordu::testing
