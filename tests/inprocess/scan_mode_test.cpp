// Whole scans in the test's own process, on the host double over a
// temporary run folder, with a host fault at each step that can fail: what
// the screen shows, what becomes of every message and what the list holds.
#include <gtest/gtest.h>

#include "runtime/screen/screen_model.h"
#include "support/files.h"
#include "support/folder_snapshot.h"
#include "support/in_process_interpreters.h"
#include "support/in_process_run.h"
#include "support/message_outcomes.h"
#include "support/scan_fault_outcomes.h"

namespace kordu::testing {
namespace {

using runtime::DosError;
using enum HostOperation;

// Two new requests, one request an earlier scan marked, one message to a
// person.
class ScanInProcess : public InProcessRunTest {
 protected:
  void SetUp() override {
    InProcessRunTest::SetUp();
    addMessage("1.msg", {.from = "One"});
    addMessage("2.msg", {.from = "Two"});
    addMessage("4.msg", {.from = "Four", .attributeLow = 0x02});
    addMessage("5.msg", {.from = "Five", .to = "Sysop"});
    before = snapshotOf(netmail());
  }

  FolderSnapshot before;
};

struct ScanFaultCase {
  std::string name;
  FaultPlan faults;
  Lines shown;  // after the heading
  std::vector<MessageOutcome> outcomes;
  std::string list;
};

void PrintTo(const ScanFaultCase& c, std::ostream* out) {
  *out << c.name;
}

class ScanFault : public ScanInProcess, public ::testing::WithParamInterface<ScanFaultCase> {};

TEST_P(ScanFault, ShowsMarksAndListsWhatItShould) {
  const ScanFaultCase& c = GetParam();

  InProcessOutcome run = runInProcess("", c.faults);

  EXPECT_EQ(run.exitStatus, 0);
  EXPECT_EQ(run.lines, concat({scanHeading(), c.shown}));
  EXPECT_EQ(run.report, "");
  EXPECT_EQ(run.removedWhileOpen, std::vector<std::string>{});
  expectMessages(netmail(), before, c.outcomes);
  expectMessages(netmail(), before, {{"5.msg", After::unchanged}});
  EXPECT_EQ(readFile(netmail() / "marked.dat"), c.list);
  EXPECT_FALSE(exists("msg.txt"));
}

const Lines kFourProcessed = processedRequestLines("Four", "4.msg");
const std::vector<MessageOutcome> kBothMarked = bothMarkedOutcomes();
const std::vector<MessageOutcome> kOneUnmarked = oneUnmarkedOutcomes();
const Lines kOneFailedBeforeItsHeader = oneFailedBeforeItsHeaderLines();
const Lines kOneFailedAtItsMarker = oneFailedAtItsMarkerLines();
// Each request is marked and counted; what failed afterwards is shown after
// it.
const Lines kBothFailedAfterTheirMarker = bothFailedAfterTheirMarkerLines();

INSTANTIATE_TEST_SUITE_P(
    AtEachStep, ScanFault,
    ::testing::Values(
        ScanFaultCase{"NoFault",
                      {},
                      concat({newRequestLines("One", "1.msg"),
                              newRequestLines("Two", "2.msg"),
                              kFourProcessed,
                              {summary(2)}}),
                      kBothMarked,
                      "1.msg\r\n2.msg\r\n"},
        // Another program stores the message between the opening that
        // found nothing and the creation of the missing file: it is opened
        // as found, never emptied.
        ScanFaultCase{"MessageStoredAfterItsOpeningFoundNothing",
                      FaultPlan().fail(open, "1.msg", DosError::fileNotFound, ENOENT).atCall(1),
                      concat({newRequestLines("One", "1.msg"),
                              newRequestLines("Two", "2.msg"),
                              kFourProcessed,
                              {summary(2)}}),
                      kBothMarked, "1.msg\r\n2.msg\r\n"},
        ScanFaultCase{"OpenMessage", FaultPlan().fail(open, "1.msg", DosError::generalFailure),
                      kOneFailedBeforeItsHeader, kOneUnmarked, "2.msg\r\n"},
        ScanFaultCase{"ReadMessage", FaultPlan().fail(read, "1.msg", DosError::readFault),
                      kOneFailedBeforeItsHeader, kOneUnmarked, "2.msg\r\n"},
        ScanFaultCase{"OutOfMemoryReadingAMessage", FaultPlan().runOutOfMemory(read, "1.msg"),
                      kOneFailedBeforeItsHeader, kOneUnmarked, "2.msg\r\n"},
        ScanFaultCase{"WriteBack", FaultPlan().fail(write, "1.msg", DosError::writeFault),
                      kOneFailedAtItsMarker, kOneUnmarked, "2.msg\r\n"},
        ScanFaultCase{"WriteBackOnAFullDisk", FaultPlan().fillDisk("1.msg"), kOneFailedAtItsMarker,
                      kOneUnmarked, "2.msg\r\n"},
        // The marker and the list line are written; the message's handle
        // could not be closed cleanly, and the run says so.
        ScanFaultCase{"CloseMessage", FaultPlan().fail(close, "1.msg", DosError::generalFailure),
                      concat({newRequestLines("One", "1.msg"),
                              {kErrorOpeningMsg},
                              newRequestLines("Two", "2.msg"),
                              kFourProcessed,
                              {summary(2)}}),
                      kBothMarked, "1.msg\r\n2.msg\r\n"},
        ScanFaultCase{"AppendToTheList",
                      FaultPlan().fail(write, "marked.dat", DosError::writeFault),
                      kBothFailedAfterTheirMarker, kBothMarked, ""},
        ScanFaultCase{"AppendToTheListOnAFullDisk", FaultPlan().fillDisk("marked.dat"),
                      kBothFailedAfterTheirMarker, kBothMarked, ""},
        // The line is in the list; its close failed, which a list that may
        // have lost it must not hide.
        ScanFaultCase{"CloseTheList",
                      FaultPlan().fail(close, "marked.dat", DosError::generalFailure),
                      kBothFailedAfterTheirMarker, kBothMarked, "1.msg\r\n2.msg\r\n"},
        ScanFaultCase{
            "DeleteProcessedRequest",
            FaultPlan().fail(remove, "4.msg", DosError::generalFailure),
            processedRequestKeptLines(),
            {{"1.msg", After::marked}, {"2.msg", After::marked}, {"4.msg", After::unchanged}},
            "1.msg\r\n2.msg\r\n"}),
    [](const ::testing::TestParamInfo<ScanFaultCase>& info) { return info.param.name; });

// A list that another program stores between the opening that found
// nothing and the creation of the missing list keeps its names: it is
// opened as found, and the run's names follow them.
TEST_F(ScanInProcess, ListStoredAfterItsOpeningFoundNothingKeepsItsNames) {
  writeFile(netmail() / "marked.dat", "7.msg\r\n8.msg\r\n");
  FaultPlan listStoredMeanwhile =
      FaultPlan().fail(open, "marked.dat", DosError::fileNotFound, ENOENT).atCall(1);

  InProcessOutcome run = runInProcess("", listStoredMeanwhile);

  EXPECT_EQ(run.lines, concat({scanHeading(),
                               newRequestLines("One", "1.msg"),
                               newRequestLines("Two", "2.msg"),
                               kFourProcessed,
                               {summary(2)}}));
  EXPECT_EQ(readFile(netmail() / "marked.dat"), "7.msg\r\n8.msg\r\n1.msg\r\n2.msg\r\n");
  expectMessages(netmail(), before, kBothMarked);
}

// A failure that no handler receives ends the run with the report and
// leaves every message as it was.
struct ScanReportCase {
  std::string name;
  FaultPlan faults;
  runtime::FailureCode interpreterStart;  // none: the in-process listing runs
  std::string report;
};

void PrintTo(const ScanReportCase& c, std::ostream* out) {
  *out << c.name;
}

class ScanReport : public ScanInProcess, public ::testing::WithParamInterface<ScanReportCase> {};

TEST_P(ScanReport, EndsTheRunAndChangesNothing) {
  const ScanReportCase& c = GetParam();
  UnstartableInterpreter unstartable(c.interpreterStart);
  bool starts = c.interpreterStart == runtime::FailureCode::none;

  InProcessOutcome run = runInProcess("", c.faults, starts ? nullptr : &unstartable);

  EXPECT_EQ(run.exitStatus, 0);
  EXPECT_EQ(run.report, "\r\n" + c.report + "\r\n");
  FolderSnapshot after = snapshotOf(netmail());
  after.erase("msg.txt");
  EXPECT_EQ(after, before) << snapshotDifferences(after, before);
}

INSTANTIATE_TEST_SUITE_P(
    Unhandled, ScanReport,
    ::testing::Values(
        ScanReportCase{
            "ListingUnreadable", FaultPlan().fail(read, "msg.txt", DosError::generalFailure),
            runtime::FailureCode::none, unnumberedReport("Device I/O error", "2100:0080")},
        // A file system that gives no locks: the run never
        // goes on without its lock on the folder.
        ScanReportCase{"FolderCannotBeLocked",
                       FaultPlan().fail(lockFolder, "marked.dat", DosError::accessDenied, ENOLCK),
                       runtime::FailureCode::none,
                       unnumberedReport("Permission denied", "2100:0018")},
        ScanReportCase{"OutOfMemoryAtTheFolderLock",
                       FaultPlan().runOutOfMemory(lockFolder, "marked.dat"),
                       runtime::FailureCode::none, unnumberedReport("Out of memory", "2100:0018")},
        ScanReportCase{"InterpreterMissing",
                       {},
                       runtime::FailureCode::illegalFunctionCall,
                       unnumberedReport("Illegal function call", "2100:0050")},
        ScanReportCase{"InterpreterOutOfMemory",
                       {},
                       runtime::FailureCode::outOfMemory,
                       unnumberedReport("Out of memory", "2100:0050")}),
    [](const ::testing::TestParamInfo<ScanReportCase>& info) { return info.param.name; });

// The scan takes the messages that the listing names, not those of the
// folder: a listing handed to it decides what is looked at.
TEST_F(ScanInProcess, ScansWhatTheListingNames) {
  HandedListing listing(
      " Volume in drive C has no label\r\n"
      " Directory of C:\\NETMAIL\r\n"
      "\r\n"
      "2        MSG       190 12-22-26   3:30p\r\n"
      "NOTES    TXT        13 12-22-26   3:30p\r\n"
      "3        MSG       190 12-22-26   3:30p\r\n"
      "        2 File(s)    1000000 bytes free\r\n");

  InProcessOutcome run = runInProcess("", {}, &listing);

  // 3.msg is not in the folder: it opens as a new, empty file and is no
  // request.
  EXPECT_EQ(run.lines, concat({scanHeading(), newRequestLines("Two", "2.msg"), {summary(1)}}));
  expectMessages(netmail(), before,
                 {{"1.msg", After::unchanged},
                  {"2.msg", After::marked},
                  {"4.msg", After::unchanged},
                  {"5.msg", After::unchanged}});
  EXPECT_EQ(readFile(netmail() / "3.msg"), "");
  EXPECT_EQ(readFile(netmail() / "marked.dat"), "2.msg\r\n");
}

// The cells are what a terminal shows: the sender's row of the last request
// in yellow on black.
TEST_F(ScanInProcess, TheCellsHoldWhatTheTerminalShows) {
  InProcessOutcome run = runInProcess("");
  std::string row;
  for (int column = 1; column <= runtime::kScreenColumns; ++column)
    row += static_cast<char>(run.cells.cell(5, column).character);
  // The sender's field is 36 bytes wide, whatever the name's length.
  EXPECT_EQ(row.substr(0, 11), "From : Four");
  EXPECT_EQ(row.substr(43, 14), "   To: AREAFIX");
  EXPECT_EQ(run.cells.cell(5, 1).attribute, 0x0E);
}

}  // namespace
}  // namespace kordu::testing
