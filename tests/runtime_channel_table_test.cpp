/*
 * Checks which failure the channel operations raise when they must refuse, and that a refusal
 * leaves the open channels and the files alone. Each test is a table of cases, an operation beside
 * its expected failure, handed to expectCases(). There each case gets the three channels freshly
 * opened and runs under failureOf(); then the channels are checked and closed, and the folder is
 * compared with a snapshot taken beforehand. The cases share the fixture's channel table and
 * folder, so one that left something behind would disturb those after it.
 */
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <span>
#include <string>

#include "runtime/channels/channel_table.h"
#include "runtime/channels/close_channel.h"
#include "runtime/channels/kill_files.h"
#include "runtime/channels/line_append.h"
#include "runtime/channels/line_input.h"
#include "runtime/channels/record_access.h"
#include "support/failure_of.h"
#include "support/files.h"
#include "support/folder_snapshot.h"
#include "support/runtime_fixture.h"

namespace kordu::runtime {
namespace {

using testing::failureOf;

constexpr int kInput = 1;
constexpr int kRecords = 2;
constexpr int kAppend = 3;
// Used where the channel itself must give no reason to refuse an opening, or where being closed is
// the very reason for a refusal.
constexpr int kClosed = 9;
// SetUp() writes rec.msg with this many bytes, so the file holds exactly one whole record.
constexpr int kRecordLength = 187;

// Channel 1 open for line input on "in.txt", 2 for record access on
// "rec.msg", 3 for line append on "list.txt"; every other channel closed.
class ChannelChecksTest : public testing::RuntimeTest {
 protected:
  // The files exist before the first snapshot, so opening them in openTheThree() creates nothing
  // that the comparison would report.
  void SetUp() override {
    RuntimeTest::SetUp();
    testing::writeFile(dir / "in.txt", "line\r\n");
    testing::writeFile(dir / "rec.msg", std::string(kRecordLength, 'r'));
    testing::writeFile(dir / "list.txt", "1.msg\r\n");
  }

  // Runs outside failureOf(), so that a failure while opening is not mistaken for the result of
  // the case.
  void openTheThree() {
    openInput(channels(), dosPath("in.txt"), kInput);
    openRandom(channels(), dosPath("rec.msg"), kRecords, kRecordLength);
    openAppend(channels(), dosPath("list.txt"), kAppend);
  }

  // Called before the second snapshot, so that whatever closing writes is compared as well.
  void closeTheThree() {
    for (int channel : {kInput, kRecords, kAppend})
      closeChannel(channels(), channel);
  }

  Text in(const std::string& name) const { return dosPath(name); }

  // The folder is passed for the sake of openRandomInFolder(); the other cases ignore it.
  // FailureCode::none means that the operation must succeed. The lambdas may capture locals of the
  // test by reference, because expectCases() runs them before the test returns.
  struct Case {
    std::string label;
    std::function<void(ChannelTable&, const DosFolder&)> work;
    FailureCode failure;
  };

  // Runs each case with the three channels open: the failure it raises, and
  // after it the three still open, channel 9 closed, the folder unchanged.
  void expectCases(std::span<const Case> cases) {
    DosFolder folder = names().folderOf(testing::dosName(dir.path()) + "\\");
    for (const Case& c : cases) {
      SCOPED_TRACE(c.label);
      testing::FolderSnapshot before = testing::snapshotOf(dir.path());
      openTheThree();
      // EXPECT rather than ASSERT: after a mismatch the three are still closed below, and the
      // remaining cases still run.
      EXPECT_EQ(failureOf([&] { c.work(channels(), folder); }), c.failure);
      for (int channel : {kInput, kRecords, kAppend})
        EXPECT_TRUE(channels().channelIsOpen(channel)) << "channel " << channel;
      // Catches an opening on channel 9 that was refused, such as that of a missing file, but left
      // the channel taken.
      EXPECT_FALSE(channels().channelIsOpen(kClosed));
      closeTheThree();
      EXPECT_EQ(testing::snapshotDifferences(testing::snapshotOf(dir.path()), before), "");
    }
  }
};

// Every check of an operation comes before the host is asked, the name's
// before the channel's: a refused operation opens, creates and changes
// nothing, and leaves every channel as it was.
TEST_F(ChannelChecksTest, RefusalsComeInTheOrderNameChannelHost) {
  // A case with two things wrong shows which check comes first: openInput() with *.txt on channel
  // 1 has both a wildcard and a channel in use, and must raise badFileName, not fileAlreadyOpen.
  // Appending to IN.TXT on channel 9 is refused for the file, not the channel: in.txt is open on
  // channel 1, and the difference in letter case does not hide it.
  const Case cases[] = {
      {"input: wildcards before an open channel",
       [&](ChannelTable& c, const DosFolder&) { openInput(c, in("*.txt"), kInput); },
       FailureCode::badFileName},
      {"input: an empty name before an open channel",
       [&](ChannelTable& c, const DosFolder&) { openInput(c, "", kInput); },
       FailureCode::badFileNameOrNumber},
      {"input: channel 0",
       [&](ChannelTable& c, const DosFolder&) { openInput(c, in("in.txt"), 0); },
       FailureCode::badFileNameOrNumber},
      {"input: channel 256",
       [&](ChannelTable& c, const DosFolder&) { openInput(c, in("in.txt"), 256); },
       FailureCode::badFileNameOrNumber},
      {"input: an open channel before a missing file",
       [&](ChannelTable& c, const DosFolder&) { openInput(c, in("missing.txt"), kRecords); },
       FailureCode::fileAlreadyOpen},
      {"input: a missing file",
       [&](ChannelTable& c, const DosFolder&) { openInput(c, in("missing.txt"), kClosed); },
       FailureCode::fileNotFound},
      {"append: wildcards before an open channel",
       [&](ChannelTable& c, const DosFolder&) { openAppend(c, in("l?st.txt"), kAppend); },
       FailureCode::badFileName},
      {"append: an open channel before a missing folder",
       [&](ChannelTable& c, const DosFolder&) { openAppend(c, in("none\\x.txt"), kInput); },
       FailureCode::fileAlreadyOpen},
      {"append: a file open on another channel",
       [&](ChannelTable& c, const DosFolder&) { openAppend(c, in("IN.TXT"), kClosed); },
       FailureCode::fileAlreadyOpen},
      {"append: a missing folder",
       [&](ChannelTable& c, const DosFolder&) { openAppend(c, in("none\\x.txt"), kClosed); },
       FailureCode::pathNotFound},
      {"records: wildcards before an open channel",
       [&](ChannelTable& c, const DosFolder&) {
         openRandom(c, in("*.msg"), kRecords, kRecordLength);
       },
       FailureCode::badFileName},
      {"records: an open channel before a missing file, which is not created",
       [&](ChannelTable& c, const DosFolder&) {
         // Opening for records can create a missing file, so if the channel were checked too late,
         // new.msg would be left in the folder and show in the snapshot.
         openRandom(c, in("new.msg"), kInput, kRecordLength);
       },
       FailureCode::fileAlreadyOpen},
      {"records: an open channel before a record length of 0",
       [&](ChannelTable& c, const DosFolder&) { openRandom(c, in("new.msg"), kRecords, 0); },
       FailureCode::fileAlreadyOpen},
      {"records: a record length of 0 before a missing folder",
       [&](ChannelTable& c, const DosFolder&) { openRandom(c, in("none\\x.msg"), kClosed, 0); },
       FailureCode::illegalFunctionCall},
      {"records: a record length past 32767",
       [&](ChannelTable& c, const DosFolder&) { openRandom(c, in("new.msg"), kClosed, 32768); },
       FailureCode::illegalFunctionCall},
      {"records in a folder: an empty name before an open channel",
       [&](ChannelTable& c, const DosFolder& folder) {
         // openRandomInFolder() takes a bare name beside the folder, not a full path. An empty
         // name is badFileNameOrNumber, whereas the wildcard of the next case is badFileName.
         openRandomInFolder(c, folder, "", kRecords, kRecordLength);
       },
       FailureCode::badFileNameOrNumber},
      {"records in a folder: wildcards before an open channel",
       [&](ChannelTable& c, const DosFolder& folder) {
         openRandomInFolder(c, folder, "*.msg", kRecords, kRecordLength);
       },
       FailureCode::badFileName},
      {"records in a folder: an open channel before a missing file, which is not created",
       [&](ChannelTable& c, const DosFolder& folder) {
         openRandomInFolder(c, folder, "new.msg", kAppend, kRecordLength);
       },
       FailureCode::fileAlreadyOpen},
  };
  expectCases(cases);
}

// Each kind's operations refuse a channel of another kind, and a channel
// that is not open, before the host is asked; the refusal leaves the channel
// open and its file as it was.
TEST_F(ChannelChecksTest, OperationsRefuseChannelsOfOtherKinds) {
  const Field onInput{kInput, 0, 1};
  const Field onClosed{kClosed, 0, 1};
  // Starts at offset 186 and is 2 bytes long, so it ends at 188, one byte past the record of 187.
  const Field pastTheRecord{kRecords, kRecordLength - 1, 2};
  // Widths of 187 and 1 add up to 188, one more than the record holds. On channel 1 the same
  // layout must raise badFileMode, so the kind of channel is checked before the length.
  constexpr FieldLayout<2> kTooLong(std::array<int, 2>{kRecordLength, 1});
  // The failures are not uniform, and this table pins the exceptions. readLine() on the append
  // channel is inputPastEndOfFile, while atEnd() there is badFileMode. A closed channel is
  // badFileNameOrNumber except for fieldBytesOf(), which raises badFileMode, and closeChannel().
  // Record 0 is refused before the channel is looked at. Record 7FFFFFFFh, at 187 bytes a record,
  // would start at 2147483646 * 187 = 401579441802, far past the 4294967295 that 32 bits can hold.
  const Case cases[] = {
      {"readLine on records", [](ChannelTable& c, const DosFolder&) { readLine(c, kRecords); },
       FailureCode::badFileMode},
      {"readLine on append", [](ChannelTable& c, const DosFolder&) { readLine(c, kAppend); },
       FailureCode::inputPastEndOfFile},
      {"readLine on a closed channel",
       [](ChannelTable& c, const DosFolder&) { readLine(c, kClosed); },
       FailureCode::badFileNameOrNumber},
      {"readLine on channel 0", [](ChannelTable& c, const DosFolder&) { readLine(c, 0); },
       FailureCode::badFileNameOrNumber},
      {"atEnd on append", [](ChannelTable& c, const DosFolder&) { atEnd(c, kAppend); },
       FailureCode::badFileMode},
      {"atEnd on a closed channel", [](ChannelTable& c, const DosFolder&) { atEnd(c, kClosed); },
       FailureCode::badFileNameOrNumber},
      {"printLine on input", [](ChannelTable& c, const DosFolder&) { printLine(c, kInput, "x"); },
       FailureCode::badFileMode},
      {"printLine on records",
       [](ChannelTable& c, const DosFolder&) { printLine(c, kRecords, "x"); },
       FailureCode::badFileMode},
      {"printLine on a closed channel",
       [](ChannelTable& c, const DosFolder&) { printLine(c, kClosed, "x"); },
       FailureCode::badFileNameOrNumber},
      {"getRecord on input", [](ChannelTable& c, const DosFolder&) { getRecord(c, kInput, 1); },
       FailureCode::badFileMode},
      {"getRecord: record 0 before a closed channel",
       [](ChannelTable& c, const DosFolder&) { getRecord(c, kClosed, 0); },
       FailureCode::badRecordNumber},
      {"getRecord on a closed channel",
       [](ChannelTable& c, const DosFolder&) { getRecord(c, kClosed, 1); },
       FailureCode::badFileNameOrNumber},
      {"getRecord past the 32-bit file pointer",
       [](ChannelTable& c, const DosFolder&) { getRecord(c, kRecords, 0x7fffffff); },
       FailureCode::badRecordNumber},
      {"putRecord on append", [](ChannelTable& c, const DosFolder&) { putRecord(c, kAppend, 1); },
       FailureCode::badFileMode},
      {"fieldBytesOf on input",
       [&](ChannelTable& c, const DosFolder&) { fieldBytesOf(c, onInput); },
       FailureCode::badFileMode},
      {"fieldBytesOf on a closed channel",
       [&](ChannelTable& c, const DosFolder&) { fieldBytesOf(c, onClosed); },
       FailureCode::badFileMode},
      {"fieldBytesOf past the record",
       [&](ChannelTable& c, const DosFolder&) { fieldBytesOf(c, pastTheRecord); },
       FailureCode::fieldOverflow},
      {"setField past the record",
       [&](ChannelTable& c, const DosFolder&) { setField(c, pastTheRecord, "xy"); },
       FailureCode::fieldOverflow},
      {"checkLayout on input",
       [&](ChannelTable& c, const DosFolder&) { checkLayout(c, kInput, kTooLong); },
       FailureCode::badFileMode},
      {"checkLayout longer than the record",
       [&](ChannelTable& c, const DosFolder&) { checkLayout(c, kRecords, kTooLong); },
       FailureCode::fieldOverflow},
      {"killChannelFile on input",
       [](ChannelTable& c, const DosFolder&) { killChannelFile(c, kInput); },
       FailureCode::badFileMode},
      {"killChannelFile on a closed channel",
       [](ChannelTable& c, const DosFolder&) { killChannelFile(c, kClosed); },
       FailureCode::badFileNameOrNumber},
      {"closeChannel on a closed channel passes it over",
       [](ChannelTable& c, const DosFolder&) {
         // Closing accepts a channel that is not open, even number 0, which readLine() refuses; so
         // closeTheThree() also works after a case that closed one of the three.
         closeChannel(c, kClosed);
         closeChannel(c, 0);
       },
       FailureCode::none},
  };
  expectCases(cases);
}

// A deletion never reaches a file that a channel holds open, whichever
// spelling names it; a name that matches nothing is 53 for killFiles() and
// no failure for killFilesIfPresent().
TEST_F(ChannelChecksTest, DeletionsLeaveOpenFilesAlone) {
  // LIST.TXT and In.Txt differ from the files' names in letter case alone, and *.msg reaches
  // rec.msg through a pattern, so comparing the given text with the names used at opening would
  // not be enough. The folder comparison in expectCases() shows that nothing was deleted.
  const Case cases[] = {
      {"killFiles of an open file",
       [&](ChannelTable& c, const DosFolder&) { killFiles(c, in("in.txt")); },
       FailureCode::fileAlreadyOpen},
      {"killFiles by a pattern that matches an open file",
       [&](ChannelTable& c, const DosFolder&) { killFiles(c, in("*.msg")); },
       FailureCode::fileAlreadyOpen},
      {"killFilesIfPresent of an open file",
       [&](ChannelTable& c, const DosFolder&) { killFilesIfPresent(c, in("LIST.TXT")); },
       FailureCode::fileAlreadyOpen},
      {"removeEverythingNamed of an open file",
       [&](ChannelTable& c, const DosFolder&) { removeEverythingNamed(c, in("In.Txt")); },
       FailureCode::fileAlreadyOpen},
      {"killFiles of nothing",
       [&](ChannelTable& c, const DosFolder&) { killFiles(c, in("none*.zzz")); },
       FailureCode::fileNotFound},
      {"killFilesIfPresent of nothing",
       [&](ChannelTable& c, const DosFolder&) {
         // Checked inside the work, since expectCases() sees just the failure: false says that
         // nothing was there to delete.
         EXPECT_FALSE(killFilesIfPresent(c, in("none.zzz")));
       },
       FailureCode::none},
  };
  expectCases(cases);
}

}  // namespace
}  // namespace kordu::runtime
