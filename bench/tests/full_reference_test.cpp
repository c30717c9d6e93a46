// The full reference does what kordu does on the benchmark's kind of folder: the same
// end state, and standard output byte for byte, for the scan and the clean-up.
#include <fcntl.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/files.h"
#include "support/locking_child.h"
#include "support/message_builder.h"
#include "support/run_program.h"
#include "support/temp_dir.h"

namespace kordu::bench {
namespace {

using testing::fileNames;
using testing::makeReadOnly;
using testing::messageBytes;
using testing::readFile;
using testing::writeFile;
using Names = std::vector<std::string>;

// Every run in these tests that exits with 0 and has its output compared starts with this line.
// The scan goes on with its "Scanning" line, the clean-up with kBanner.
const std::string kTitle =
    "              Quorvane / Areafix  Patch by kordu project    2:5099/42        \r\n";
const std::string kBanner =
    "              ********* Cleaning Processed Areafix Messages *********        \r\n";
const std::string kBlankRow = std::string(79, ' ') + "\r\n";
// Apart from the low attribute byte it keeps the defaults of messageBytes, which the full
// reference reads as a request to AREAFIX from "Sysop Tester", as the expected lines below show.
const std::string kProcessed = messageBytes({.attributeLow = 0x02});

// The message as a scan leaves it once marked. The whole byte is replaced, not combined with its
// old bits. The text must hold at least 187 bytes, because operator[] does not lengthen it.
std::string withMarker(std::string bytes) {
  bytes[186] = 0x02;
  return bytes;
}

class FullReference : public testing::TempDirTest {
 protected:
  // The configuration lies beside the message directory and not in it, so it never appears in the
  // lists that fileNames(mail()) gives.
  void SetUp() override {
    std::filesystem::create_directory(mail());
    writeFile(dir / "kordu.cfg", folder() + "\r\n");
  }

  std::filesystem::path mail() const { return dir / "netmail"; }

  // The message directory as "kordu.cfg" names it: "C:\tmp\kordu-test-...\netmail".
  std::string folder() const {
    std::string name = "C:" + mail().string();
    for (char& c : name) {
      if (c == '/') c = '\\';
    }
    return name;
  }

  // Gives the bytes back so that a test can keep them and later compare the file with what it
  // first held.
  std::string write(const std::string& name, const std::string& bytes) {
    writeFile(mail() / name, bytes);
    return bytes;
  }

  // COMSPEC gets no value here because a run that has one ends with status 3, as
  // RefusesRunsItDoesNotModel checks.
  testing::ProgramResult run(const char* mode) {
    return testing::runProgram({.program = KORDU_BENCH_FULL_REFERENCE,
                                .arguments = {mode},
                                .workingDirectory = dir.path(),
                                .environment = {{"COMSPEC", std::nullopt}}});
  }

  // The receiver is fixed: the program prints AREAFIX also for messages addressed to "areafix" or
  // "AreaFix Robot".
  std::string request(const std::string& from, const std::string& outcome) const {
    return kBlankRow + "From : " + from + "   To: AREAFIX\r\n" + kBlankRow + outcome + "\r\n";
  }
  // Announces an attempt and does not prove a deletion: the clean-up prints it for each list line
  // it reaches, also when the file is missing or is kept.
  std::string killing(const std::string& name) const {
    return "Killing " + folder() + "\\" + name + "\r\n";
  }
  // Follows killing() only when the clean-up has deleted the file. The scan prints no such line
  // after deleting 2.MSG.
  std::string killed(const std::string& name) const {
    return "Killed " + folder() + "\\" + name + "\r\n";
  }
};

// The scan as the benchmark judges kordu's, with each opening's lock held
// ("scan-holding-locks"), and the scan that only asks for each lock ("scan") must
// leave the same folder and print the same lines.
class FullReferenceScan : public FullReference,
                          public ::testing::WithParamInterface<const char*> {};

INSTANTIATE_TEST_SUITE_P(LockRules, FullReferenceScan,
                         ::testing::Values("scan", "scan-holding-locks"), [](const auto& mode) {
                           // The parameter is a const char*, so == on it alone would compare
                           // addresses. Making it a std::string compares the text.
                           return std::string(mode.param) == "scan" ? "LockTested" : "LockHeld";
                         });

// Messages are handled in the order of their numbers. Only 1, 4 and 6 are marked, which gives the
// 3 in the last line. 5.msg also gets its "Resetting" line, but its opening for writing then
// fails, so it is neither counted nor listed.
TEST_P(FullReferenceScan, MarksListsAndDeletesRequestsAndPrintsKordusLines) {
  std::string fresh =
      write("1.msg", messageBytes({.from = "Ruth Abebe", .to = "areafix", .attributeLow = 0x06}));
  write("2.MSG", kProcessed);
  std::string person = write(
      "3.msg", messageBytes({.from = "Ole Hansen", .to = "Jan Kowalski", .attributeLow = 0x02}));
  std::string mixedCase =
      write("4.Msg",
            messageBytes({.from = "Maria Lindqvist", .to = "AreaFix Robot", .attributeLow = 0x80}));
  std::string readOnly = write("5.msg", messageBytes({}));
  makeReadOnly(mail() / "5.msg");
  // The 100 bytes still hold both names but end before the byte that withMarker sets, so marking
  // has to lengthen the file.
  std::string cutShort = messageBytes({.from = "Jan\nKowalski"}).substr(0, 100);
  write("6.msg", cutShort);
  std::string percent = write("7%.msg", messageBytes({}));
  std::string readOnlyProcessed = write("8.msg", kProcessed);
  makeReadOnly(mail() / "8.msg");
  // This name and 12a.msg are not plain message numbers. The scan prints nothing for them and
  // leaves them unchanged, although their contents are requests.
  std::string leadingZero = write("0123.msg", messageBytes({}));
  std::string letters = write("12a.msg", messageBytes({}));
  write("msg.txt", "File not found\r\n");
  // There is no 9.msg in the folder. The scan keeps the entry all the same and puts its new names
  // where the 0x1A stood.
  write("marked.dat", "9.msg\r\n\x1A");

  testing::ProgramResult result = run(GetParam());

  EXPECT_EQ(result.exitStatus, 0);
  EXPECT_EQ(result.output,
            kTitle + "Scanning " + folder() + "  For New Areafix Request....\r\n" +
                request("Ruth Abebe", "Resetting the recieved bit in 1.msg for areafix!!!!") +
                request("Sysop Tester", "This message has already been processed !!") +
                killing("2.msg") +
                request("Maria Lindqvist", "Resetting the recieved bit in 4.msg for areafix!!!!") +
                request("Sysop Tester", "Resetting the recieved bit in 5.msg for areafix!!!!") +
                " Error opening msg\r\n" +
                request("Jan\r\nKowalski", "Resetting the recieved bit in 6.msg for areafix!!!!") +
                " Error opening msg\r\n" +  // 7%.msg
                request("Sysop Tester", "This message has already been processed !!") +
                " Error opening msg\r\n" +
                " 3  Areafix messages updated and ready to be scanned by Areafix \r\n");
  // 2.MSG is gone because it was already processed, and msg.txt is gone too. 4.Msg keeps its
  // spelling on disk, while the printed lines and marked.dat have it in lower case.
  EXPECT_EQ(fileNames(mail()), (Names{"0123.msg", "1.msg", "12a.msg", "3.msg", "4.Msg", "5.msg",
                                      "6.msg", "7%.msg", "8.msg", "marked.dat"}));
  EXPECT_EQ(readFile(mail() / "1.msg"), withMarker(fresh));
  EXPECT_EQ(readFile(mail() / "4.Msg"), withMarker(mixedCase));
  // 100 bytes and 87 zeros make 187, so the marker at index 186 is the last byte. The gap between
  // the old end and the marker reads as zeros.
  EXPECT_EQ(readFile(mail() / "6.msg"), withMarker(cutShort + std::string(87, '\0')));
  // Only the first entry spells out std::pair. It fixes the element type that the entries in plain
  // braces are converted to.
  for (const auto& [name, bytes] : {std::pair{"3.msg", person},
                                    {"5.msg", readOnly},
                                    {"7%.msg", percent},
                                    {"8.msg", readOnlyProcessed},
                                    {"0123.msg", leadingZero},
                                    {"12a.msg", letters}}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(readFile(mail() / name), bytes);
  }
  EXPECT_EQ(readFile(mail() / "marked.dat"), "9.msg\r\n1.msg\r\n4.msg\r\n6.msg\r\n");
}

TEST_P(FullReferenceScan, CreatesTheListWhenThereIsNone) {
  std::string fresh = write("12.msg", messageBytes({}));
  testing::ProgramResult result = run(GetParam());
  EXPECT_EQ(result.exitStatus, 0);
  EXPECT_EQ(readFile(mail() / "12.msg"), withMarker(fresh));
  EXPECT_EQ(readFile(mail() / "marked.dat"), "12.msg\r\n");
  EXPECT_EQ(fileNames(mail()), (Names{"12.msg", "marked.dat"}));
}

// Another program's lock on a message is a sharing violation for kordu, which the
// full reference does not model, whether it asks for the lock or takes it.
TEST_P(FullReferenceScan, RefusesAMessageThatAnotherProgramLocks) {
  const short lockTypes[] = {F_RDLCK, F_WRLCK};
  for (short lockType : lockTypes) {
    SCOPED_TRACE(lockType == F_RDLCK ? "read lock" : "write lock");
    std::string fresh = write("12.msg", messageBytes({}));
    testing::LockingChild other(mail() / "12.msg", lockType);
    // Without this check a child that failed to get its lock would leave the run nothing to
    // refuse.
    ASSERT_TRUE(other.locked());
    EXPECT_EQ(run(GetParam()).exitStatus, 3);
    EXPECT_EQ(readFile(mail() / "12.msg"), fresh);
  }
}

// Three of the seven lines read lead to a deletion: 1, 4 and 5. 2.msg is missing, 3.msg is no
// request, 6.msg is too short to hold the mark, and the second 1.msg is already gone. None of
// these stops the run.
TEST_F(FullReference, CleanupDeletesProcessedRequestsInAnySpellingAndPassesOverTheRest) {
  write("1.msg", kProcessed);
  std::string person =
      write("3.msg", messageBytes({.from = "Ole Hansen", .to = "Jan Kowalski", .attributeLow = 2}));
  write("4.MSG", kProcessed);
  write("5.Msg", messageBytes({.to = "areafix", .attributeLow = 0x02}));
  std::string cutShort = write("6.msg", kProcessed.substr(0, 100));
  std::string behindTheEnd = write("7.msg", kProcessed);
  // 0x1A ends the list, so 7.msg behind it is never read. The literal is split there because a
  // hexadecimal escape takes in every hex digit that follows, and "\x1A7" would be one escape.
  write("marked.dat",
        "1.msg\r\n2.msg\r\n3.msg\r\n4.msg\r\n5.msg\r\n6.msg\r\n1.msg\r\n\x1A"
        "7.msg\r\n");

  testing::ProgramResult result = run("kill");

  EXPECT_EQ(result.exitStatus, 0);
  EXPECT_EQ(result.output, kTitle + kBanner + killing("1.msg") + killed("1.msg") +
                               killing("2.msg") + killing("3.msg") + killing("4.msg") +
                               killed("4.msg") + killing("5.msg") + killed("5.msg") +
                               killing("6.msg") + killing("1.msg") +
                               "Killed  3 Processed Areafix Messages\r\n");
  EXPECT_EQ(fileNames(mail()), (Names{"3.msg", "6.msg", "7.msg"}));
  EXPECT_EQ(readFile(mail() / "3.msg"), person);
  EXPECT_EQ(readFile(mail() / "6.msg"), cutShort);
  EXPECT_EQ(readFile(mail() / "7.msg"), behindTheEnd);
}

// The first failing line ends the clean-up: 9.msg after it stays, no count is printed, and
// marked.dat is deleted although the exit status is 0. A line that leaves the folder fails like
// this, while a name merely missing inside it is passed over.
TEST_F(FullReference, CleanupTakesKordusFailurePathAndDeletesTheList) {
  struct Case {
    const char* label;
    std::string failingLine;
  } cases[] = {
      {"read-only processed request", "7.msg"},
      {"a line that leaves the folder", "..\\7.msg"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // Each case needs 1.msg and the list again, since the run before deleted both. The read-only
    // 7.msg is no obstacle, as removing a file needs write permission on its directory, not on the
    // file.
    std::filesystem::remove_all(mail());
    std::filesystem::create_directory(mail());
    for (const char* name : {"1.msg", "7.msg", "9.msg"})
      write(name, kProcessed);
    makeReadOnly(mail() / "7.msg");
    write("marked.dat", "1.msg\r\n" + c.failingLine + "\r\n9.msg\r\n");

    testing::ProgramResult result = run("kill");

    EXPECT_EQ(result.exitStatus, 0);
    EXPECT_EQ(result.output, kTitle + kBanner + killing("1.msg") + killed("1.msg") +
                                 killing(c.failingLine) + "ERROR DELETING MESSAGES ==> " +
                                 c.failingLine + " MAY NOT EXIST !!\r\n" +
                                 "REBUILDING DATA FILE....... PLEASE RUN KORDU KILL AGAIN\r\n");
    EXPECT_EQ(fileNames(mail()), (Names{"7.msg", "9.msg"}));
  }
}

// Only listed names are deleted, so without a list even a processed request stays. No count line
// follows and no list is created.
TEST_F(FullReference, CleanupWithoutAListShowsTitleAndBannerOnly) {
  write("1.msg", kProcessed);
  testing::ProgramResult result = run("kill");
  EXPECT_EQ(result.exitStatus, 0);
  EXPECT_EQ(result.output, kTitle + kBanner);
  EXPECT_EQ(fileNames(mail()), Names{"1.msg"});
}

TEST_F(FullReference, RefusesRunsItDoesNotModel) {
  write("marked.dat", "*.msg\r\n");
  EXPECT_EQ(run("kill").exitStatus, 3);
  testing::ProgramResult withComspec =
      testing::runProgram({.program = KORDU_BENCH_FULL_REFERENCE,
                           .arguments = {"scan"},
                           .workingDirectory = dir.path(),
                           .environment = {{"COMSPEC", "C:\\COMMAND.COM"}}});
  EXPECT_EQ(withComspec.exitStatus, 3);
  // Comes last because without the configuration the runs above would be refused for this reason
  // and not for their own.
  std::filesystem::remove(dir / "kordu.cfg");
  EXPECT_EQ(run("scan").exitStatus, 3);
  EXPECT_EQ(fileNames(mail()), Names{"marked.dat"});
}

}  // namespace
}  // namespace kordu::bench
