// Scans and clean-ups under disk and host faults: a full disk, locks held by
// another program, a read-only list, I/O errors injected through the host
// layer, and a folder that changes between the listing and the opening. Each
// test checks what the run shows and that no message was lost: every one is
// byte for byte as before, correctly marked, or gone only when it carried the
// marker.
#include <fcntl.h>
#include <gtest/gtest.h>

#include "support/folder_snapshot.h"
#include "support/locking_child.h"
#include "support/message_outcomes.h"
#include "support/netmail_fixture.h"
#include "support/scan_fault_outcomes.h"
#include "support/screen_lines.h"
#include "support/small_disk.h"

namespace kordu::testing {
namespace {

class HostFault : public NetmailTest {
 protected:
  void SetUp() override {
    NetmailTest::SetUp();
    addMessage("1.msg", {.from = "One"});
    addMessage("2.msg", {.from = "Two"});
    addMessage("4.msg", {.from = "Four", .attributeLow = 0x02});
    addMessage("5.msg", {.from = "Five", .to = "Sysop"});
  }

  // Runs kordu-command as the scan asks, then `then`.
  std::string listingThen(const std::string& then) const {
    return interpreterScript("lister",
                             std::string("\"") + KORDU_COMMAND_BINARY + "\" \"$@\"\n" + then);
  }

  ProgramResult runWithFaults(const std::string& faults, std::vector<std::string> tail = {}) {
    return runProgram({.program = KORDU_WITH_FAULTS_BINARY,
                       .arguments = std::move(tail),
                       .workingDirectory = dir.path(),
                       .environment = {{"KORDU_INJECTED_FAULTS", faults}}});
  }

  void expectMessages(const FolderSnapshot& before, const std::vector<MessageOutcome>& outcomes) {
    testing::expectMessages(netmail(), before, outcomes);
  }
};

// The run ends with `report` as its last line.
void expectReport(const ProgramResult& result, const std::string& report) {
  EXPECT_EQ(result.exitStatus, 0);
  EXPECT_TRUE(result.output.ends_with("\r\n" + report + "\r\n")) << result.output;
}

// The list is appended to on a disk that the interpreter filled up after it
// wrote the listing: the markers are written (they overwrite bytes the
// messages already have), the names cannot be listed, and the next scan
// deletes the marked requests as already processed.
TEST_F(HostFault, FullDiskWhileAppendingToTheList) {
  FolderSnapshot before = snapshotOf(netmail());
  SmallDisk disk(netmail(), "size=256k");
  if (!disk.available()) GTEST_SKIP() << "mounting a small tmpfs needs root";
  for (const auto& [name, bytes] : before)
    writeFile(netmail() / name, bytes);
  std::string filler = listingThen("dd if=/dev/zero of=netmail/filler bs=4096 2>/dev/null\n");

  ProgramResult result = runWithComspec(filler);

  EXPECT_EQ(NetmailTest::linesOf(result.output),
            concat({scanHeading(), bothFailedAfterTheirMarkerLines()}));
  expectMessages(before, {{"1.msg", After::marked},
                          {"2.msg", After::marked},
                          {"4.msg", After::gone},
                          {"5.msg", After::unchanged}});
  EXPECT_EQ(message("marked.dat"), "");

  std::filesystem::remove(netmail() / "filler");
  EXPECT_EQ(NetmailTest::linesOf(runKordu().output),
            concat({scanHeading(), processedRequestLines("One", "1.msg"),
                    processedRequestLines("Two", "2.msg")}));
  EXPECT_EQ(fileNames(netmail()), (std::vector<std::string>{"5.msg", "marked.dat"}));
}

// Faults that no real disk here can be made to show: an I/O error on any
// step, and a full disk while a header is written back (a header overwrites
// bytes that the file already has, so a real disk never runs out there).
TEST_F(HostFault, InjectedFaultsInAScan) {
  const Lines oneNotMarked = oneFailedAtItsMarkerLines();
  const std::vector<MessageOutcome> oneNotMarkedOutcomes = oneUnmarkedOutcomes();
  struct Case {
    std::string faults;
    Lines shown;
    std::vector<MessageOutcome> outcomes;
    std::string list;
  };
  const Case cases[] = {
      {"read 1.msg 31", oneFailedBeforeItsHeaderLines(), oneNotMarkedOutcomes, "2.msg\r\n"},
      {"write 1.msg 31", oneNotMarked, oneNotMarkedOutcomes, "2.msg\r\n"},
      {"write 1.msg full", oneNotMarked, oneNotMarkedOutcomes, "2.msg\r\n"},
      {"write marked.dat 31", bothFailedAfterTheirMarkerLines(), bothMarkedOutcomes(), ""},
      {"remove 4.msg 31",
       processedRequestKeptLines(),
       {{"1.msg", After::marked}, {"2.msg", After::marked}, {"4.msg", After::unchanged}},
       "1.msg\r\n2.msg\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.faults);
    std::filesystem::remove(netmail() / "marked.dat");
    SetUp();
    FolderSnapshot before = snapshotOf(netmail());

    ProgramResult result = runWithFaults(c.faults);

    EXPECT_EQ(NetmailTest::linesOf(result.output), concat({scanHeading(), c.shown}));
    expectMessages(before, c.outcomes);
    expectMessages(before, {{"5.msg", After::unchanged}});
    EXPECT_EQ(message("marked.dat"), c.list);
    EXPECT_FALSE(exists("msg.txt"));
  }
}

TEST_F(HostFault, IoErrorOnTheListingIsReportedAndChangesNothing) {
  FolderSnapshot before = snapshotOf(netmail());
  ProgramResult result = runWithFaults("read msg.txt 31");
  expectReport(result,
               "Device I/O error in line No line number in module DERIR    at address 2100:0080");
  FolderSnapshot after = snapshotOf(netmail());
  after.erase("msg.txt");
  EXPECT_EQ(after, before);
}

TEST_F(HostFault, InjectedFaultsInACleanup) {
  struct Case {
    std::string faults;
    Lines shown;
    std::vector<std::string> remaining;
  };
  const Case cases[] = {
      {"read marked.dat 31", failurePathLines(""), {"1.msg", "2.msg", "4.msg", "5.msg"}},
      {"remove 2.msg 31",
       concat({killed("1.msg"), {"Killing netmail\\2.msg"}, failurePathLines("2.msg")}),
       {"2.msg", "4.msg", "5.msg"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.faults);
    SetUp();
    writeFile(netmail() / "1.msg", messageBytes({.attributeLow = 0x02}));
    writeFile(netmail() / "2.msg", messageBytes({.attributeLow = 0x02}));
    writeFile(netmail() / "marked.dat", "1.msg\r\n2.msg\r\n4.msg\r\n");
    FolderSnapshot before = snapshotOf(netmail());

    ProgramResult result = runWithFaults(c.faults, {"KILL"});

    EXPECT_EQ(NetmailTest::linesOf(result.output), concat({cleanupHeading(), c.shown}));
    EXPECT_EQ(fileNames(netmail()), c.remaining);
    for (const std::string& name : c.remaining)
      EXPECT_EQ(message(name), before.at(name)) << name;
  }
}

TEST_F(HostFault, ListThatCannotBeDeletedIsReportedAndKeptWhole) {
  std::filesystem::remove(netmail() / "1.msg");
  writeFile(netmail() / "marked.dat", "4.msg\r\n");
  ProgramResult result = runWithFaults("remove marked.dat 31", {"KILL"});
  Lines lines = NetmailTest::linesOf(result.output);
  ASSERT_GE(lines.size(), 7u) << result.output;
  EXPECT_EQ(Lines(lines.begin(), lines.begin() + 7),
            concat({cleanupHeading(), killed("4.msg"), {total(1)}, failurePathLines("4.msg")}));
  expectReport(result, "Device I/O error in line 89 of module DERIR    at address 3200:0050");
  EXPECT_EQ(message("marked.dat"), "4.msg\r\n");
  EXPECT_EQ(fileNames(netmail()), (std::vector<std::string>{"2.msg", "5.msg", "marked.dat"}));
}

// Another program's lock refuses what would change the file: a request it
// holds is neither marked nor deleted, by the scan or the clean-up.
TEST_F(HostFault, MessagesLockedByAnotherProgramStayAsTheyAre) {
  addMessage("3.msg", {.from = "Three"});
  addMessage("6.msg", {.from = "Six", .attributeLow = 0x02});
  FolderSnapshot before = snapshotOf(netmail());
  LockingChild writingOne(netmail() / "1.msg", F_WRLCK);
  LockingChild readingThree(netmail() / "3.msg", F_RDLCK);
  LockingChild writingFour(netmail() / "4.msg", F_WRLCK);
  LockingChild readingSix(netmail() / "6.msg", F_RDLCK);
  for (const LockingChild* child : {&writingOne, &readingThree, &writingFour, &readingSix})
    ASSERT_TRUE(child->locked());

  ProgramResult result = runKordu();

  EXPECT_EQ(NetmailTest::linesOf(result.output),
            concat({scanHeading(),
                    {kErrorOpeningMsg},
                    newRequestLines("Two", "2.msg"),
                    newRequestLines("Three", "3.msg"),
                    {kErrorOpeningMsg},
                    {kErrorOpeningMsg},
                    {blankLine(), fromLine("Six"), blankLine(),
                     "This message has already been processed !!", kErrorOpeningMsg},
                    {summary(1)}}));
  expectMessages(before, {{"1.msg", After::unchanged},
                          {"2.msg", After::marked},
                          {"3.msg", After::unchanged},
                          {"4.msg", After::unchanged},
                          {"5.msg", After::unchanged},
                          {"6.msg", After::unchanged}});
  EXPECT_EQ(message("marked.dat"), "2.msg\r\n");
}

TEST_F(HostFault, LockedListedMessageTakesTheFailurePath) {
  for (short lockType : {F_WRLCK, F_RDLCK}) {
    SCOPED_TRACE(lockType == F_WRLCK ? "write lock" : "read lock");
    SetUp();
    writeFile(netmail() / "1.msg", messageBytes({.attributeLow = 0x02}));
    writeFile(netmail() / "2.msg", messageBytes({.attributeLow = 0x02}));
    writeFile(netmail() / "marked.dat", "1.msg\r\n2.msg\r\n4.msg\r\n");
    FolderSnapshot before = snapshotOf(netmail());
    LockingChild holder(netmail() / "2.msg", lockType);
    ASSERT_TRUE(holder.locked());

    ProgramResult result = runKordu({"KILL"});

    EXPECT_EQ(NetmailTest::linesOf(result.output), concat({cleanupHeading(),
                                                           killed("1.msg"),
                                                           {"Killing netmail\\2.msg"},
                                                           failurePathLines("2.msg")}));
    EXPECT_EQ(fileNames(netmail()), (std::vector<std::string>{"2.msg", "4.msg", "5.msg"}));
    EXPECT_EQ(message("2.msg"), before.at("2.msg"));
  }
}

// A listed file that is no processed request is left alone only when it can
// be read: under another program's write lock it is neither read nor
// deleted, and its deletion by name finds the lock.
TEST_F(HostFault, ListedFileThatIsNoRequestIsReadOnlyThroughNoWriteLock) {
  struct Case {
    short lockType;
    Lines shown;
    std::vector<std::string> left;
  };
  const Case cases[] = {
      {F_WRLCK,
       concat({cleanupHeading(), {"Killing netmail\\2.msg"}, failurePathLines("2.msg")}),
       {"2.msg", "4.msg", "5.msg"}},
      {F_RDLCK,
       concat({cleanupHeading(), {"Killing netmail\\2.msg"}, killed("4.msg"), {total(1)}}),
       {"2.msg", "5.msg"}},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.lockType == F_WRLCK ? "write lock" : "read lock");
    SetUp();
    std::filesystem::remove(netmail() / "1.msg");
    writeFile(netmail() / "marked.dat", "2.msg\r\n4.msg\r\n");
    const std::string unprocessed = message("2.msg");
    LockingChild holder(netmail() / "2.msg", test.lockType);
    ASSERT_TRUE(holder.locked());

    ProgramResult result = runKordu({"KILL"});

    EXPECT_EQ(NetmailTest::linesOf(result.output), test.shown);
    EXPECT_EQ(fileNames(netmail()), test.left);
    EXPECT_EQ(message("2.msg"), unprocessed);
  }
}

// A list that may not be written: the request is marked but not listed.
TEST_F(HostFault, ListThatCannotBeWrittenLeavesTheRequestMarkedButUnlisted) {
  std::filesystem::remove(netmail() / "1.msg");
  std::filesystem::remove(netmail() / "4.msg");
  const Lines shown =
      concat({scanHeading(), newRequestLines("Two", "2.msg"), {kErrorOpeningMsg}, {summary(1)}});
  for (std::string kind : {"read-only", "locked"}) {
    SCOPED_TRACE(kind);
    addMessage("2.msg", {.from = "Two"});
    FolderSnapshot before = snapshotOf(netmail());
    writeFile(netmail() / "marked.dat", "7.msg\r\n");
    if (kind == "read-only") makeReadOnly(netmail() / "marked.dat");
    std::optional<LockingChild> holder;
    if (kind == "locked") holder.emplace(netmail() / "marked.dat", F_WRLCK);

    EXPECT_EQ(NetmailTest::linesOf(runKordu().output), shown);
    expectMessages(before, {{"2.msg", After::marked}, {"5.msg", After::unchanged}});
    EXPECT_EQ(message("marked.dat"), "7.msg\r\n");
    holder.reset();
    std::filesystem::remove(netmail() / "marked.dat");
  }
}

// A disk that takes part of a write takes none of it: a fragment of a name
// left in the list ("1.m") would run into the name appended after it and
// spoil that line for a later clean-up.
TEST_F(HostFault, ShortWriteToTheListLeavesNoFragment) {
  writeFile(netmail() / "marked.dat", "7.msg\r\n");
  FolderSnapshot before = snapshotOf(netmail());

  runWithFaults("write marked.dat full");
  expectMessages(before, {{"1.msg", After::marked}, {"2.msg", After::marked}});
  EXPECT_EQ(message("marked.dat"), "7.msg\r\n");

  addMessage("3.msg", {.from = "Three"});
  EXPECT_EQ(NetmailTest::linesOf(runKordu().output), concat({scanHeading(),
                                                             processedRequestLines("One", "1.msg"),
                                                             processedRequestLines("Two", "2.msg"),
                                                             newRequestLines("Three", "3.msg"),
                                                             {summary(1)}}));
  EXPECT_EQ(message("marked.dat"), "7.msg\r\n3.msg\r\n");
  EXPECT_EQ(NetmailTest::linesOf(runKordu({"KILL"}).output),
            concat({cleanupHeading(), {"Killing netmail\\7.msg"}, killed("3.msg"), {total(1)}}));
  EXPECT_EQ(fileNames(netmail()), (std::vector<std::string>{"5.msg"}));
}

// A header written back in part would lengthen a message shorter than the
// record with zero bytes and leave it unmarked.
TEST_F(HostFault, ShortWriteOfAHeaderLeavesAShortMessageAsItWas) {
  std::string shortRequest = messageBytes({.from = "Short"}).substr(0, 60);
  writeFile(netmail() / "3.msg", shortRequest);

  runWithFaults("write 3.msg full");

  EXPECT_EQ(message("3.msg"), shortRequest);
  EXPECT_EQ(message("marked.dat"), "1.msg\r\n2.msg\r\n");
}

// The folder changes after the interpreter wrote the listing and before the
// scan opens what it lists.
TEST_F(HostFault, FolderThatChangesBetweenTheListingAndTheOpening) {
  addMessage("3.msg", {.from = "Three"});
  FolderSnapshot before = snapshotOf(netmail());
  ProgramResult result = runWithComspec(listingThen("rm netmail/2.msg\n"));
  // The vanished message opens as a missing file: created empty, no request.
  EXPECT_EQ(NetmailTest::linesOf(result.output), concat({scanHeading(),
                                                         newRequestLines("One", "1.msg"),
                                                         newRequestLines("Three", "3.msg"),
                                                         processedRequestLines("Four", "4.msg"),
                                                         {summary(2)}}));
  expectMessages(before, {{"1.msg", After::marked},
                          {"3.msg", After::marked},
                          {"4.msg", After::gone},
                          {"5.msg", After::unchanged}});
  EXPECT_EQ(message("2.msg"), "");
  EXPECT_EQ(message("marked.dat"), "1.msg\r\n3.msg\r\n");
}

TEST_F(HostFault, FolderMovedAwayAfterTheListingKeepsEveryMessage) {
  FolderSnapshot before = snapshotOf(netmail());
  std::string mover =
      listingThen("mv netmail moved && mkdir netmail && mv moved/msg.txt netmail/\n");
  ProgramResult result = runWithComspec(mover);
  EXPECT_EQ(NetmailTest::linesOf(result.output), scanHeading());
  EXPECT_EQ(snapshotOf(dir / "moved"), before);
  // What the scan opened in the new folder was missing, so it is empty now.
  EXPECT_EQ(snapshotOf(netmail()),
            (FolderSnapshot{{"1.msg", ""}, {"2.msg", ""}, {"4.msg", ""}, {"5.msg", ""}}));
}

TEST_F(HostFault, FolderRemovedAfterTheListingIsPathNotFound) {
  ProgramResult result = runWithComspec(listingThen("rm -r netmail\n"));
  expectReport(result,
               "Path not found in line No line number in module DERIR    at address 2100:0070");
  EXPECT_FALSE(std::filesystem::exists(netmail()));
}

}  // namespace
}  // namespace kordu::testing
