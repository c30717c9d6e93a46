/*
 * Holds one constant row per step and finds a row by using the step's number as the index into the
 * table. markStep() takes the fixed position from that row and hands it to the run's trap before
 * the step starts, so the mark names the step under way if something fails. The lookup does no
 * search and no range check, so the enum and the table must list the same steps in the same order.
 * For example, scanClearScreen is number 3 and its row is kSteps[3], which holds 2100:0020.
 */
#include "common/failing_step.h"

#include <iterator>

namespace kordu::common {
namespace {

using runtime::ReportLine;

// Fixed for good: the manual lists these addresses, and sysops quote them.
// A plain array: GCC keeps a std::array of these in writable data.
constexpr StepRow kSteps[] = {
    StepRow{Step::chooseMode, "both", "choosing the mode", {ReportLine::none, {0x1000, 0x0010}}},
    StepRow{Step::scanReadConfiguration,
            "scan",
            "reading kordu.cfg",
            {ReportLine::none, {0x2100, 0x0010}}},
    StepRow{Step::scanLockFolder,
            "scan",
            "waiting for the message folder",
            {ReportLine::none, {0x2100, 0x0018}}},
    StepRow{
        Step::scanClearScreen, "scan", "clearing the screen", {ReportLine::none, {0x2100, 0x0020}}},
    StepRow{Step::scanCheckFolderName,
            "scan",
            "checking the folder name",
            {ReportLine::none, {0x2100, 0x0030}}},
    StepRow{Step::scanDeleteOldListing,
            "scan",
            "deleting an old msg.txt",
            {ReportLine::none, {0x2100, 0x0038}}},
    StepRow{Step::scanBuildListingCommand,
            "scan",
            "building the listing command",
            {ReportLine::none, {0x2100, 0x0040}}},
    StepRow{Step::scanRunListingCommand,
            "scan",
            "running the listing command",
            {ReportLine::none, {0x2100, 0x0050}}},
    StepRow{Step::scanShowScreen,
            "scan",
            "showing the scan screen",
            {ReportLine::none, {0x2100, 0x0060}}},
    StepRow{Step::scanOpenListing, "scan", "opening msg.txt", {ReportLine::none, {0x2100, 0x0070}}},
    StepRow{Step::scanTestListingEnd,
            "scan",
            "testing for the end of msg.txt",
            {ReportLine::none, {0x2100, 0x0080}}},
    StepRow{Step::scanReadListingLine,
            "scan",
            "reading a line of msg.txt",
            {ReportLine::none, {0x2100, 0x0090}}},
    StepRow{
        Step::scanCloseListing, "scan", "closing msg.txt", {ReportLine::none, {0x2100, 0x00A0}}},
    StepRow{
        Step::scanDeleteListing, "scan", "deleting msg.txt", {ReportLine::none, {0x2100, 0x00B0}}},
    StepRow{
        Step::scanShowSummary, "scan", "showing the summary", {ReportLine::none, {0x2100, 0x00C0}}},
    StepRow{Step::scanResetColour,
            "scan",
            "resetting the colour",
            {ReportLine::none, {0x2100, 0x00D0}}},
    StepRow{Step::entryFilterLine,
            "scan",
            "taking the message name from a listing line",
            {ReportLine::none, {0x2300, 0x0010}}},
    StepRow{Step::entryCheckRequest,
            "scan",
            "reading a message header",
            {ReportLine::line55, {0x2300, 0x0020}}},
    StepRow{Step::entryDeleteProcessed,
            "scan",
            "deleting a processed request",
            {ReportLine::line55, {0x2300, 0x0030}}},
    StepRow{Step::entryMarkRequest,
            "scan",
            "marking a new request and listing it",
            {ReportLine::line55, {0x2300, 0x0040}}},
    StepRow{Step::recoveryShowError,
            "scan",
            "recovery: showing Error opening msg",
            {ReportLine::line55, {0x2400, 0x0010}}},
    StepRow{Step::recoveryCloseMessage,
            "scan",
            "recovery: closing the message",
            {ReportLine::line55, {0x2400, 0x0020}}},
    StepRow{Step::recoveryLeave,
            "scan",
            "recovery: going on with the next line",
            {ReportLine::line55, {0x2400, 0x0030}}},
    StepRow{Step::cleanupReadConfiguration,
            "KILL",
            "reading kordu.cfg",
            {ReportLine::line55, {0x3100, 0x0010}}},
    StepRow{Step::cleanupLockFolder,
            "KILL",
            "waiting for the message folder",
            {ReportLine::line55, {0x3100, 0x0018}}},
    StepRow{Step::cleanupShowScreen,
            "KILL",
            "showing the clean-up screen",
            {ReportLine::line55, {0x3100, 0x0020}}},
    StepRow{Step::cleanupOpenList,
            "KILL",
            "opening marked.dat",
            {ReportLine::line55, {0x3100, 0x0030}}},
    StepRow{Step::cleanupTestListEnd,
            "KILL",
            "testing for the end of marked.dat",
            {ReportLine::line55, {0x3100, 0x0040}}},
    StepRow{Step::cleanupReadListLine,
            "KILL",
            "reading a line of marked.dat",
            {ReportLine::line58, {0x3100, 0x0050}}},
    StepRow{Step::cleanupShowKilling,
            "KILL",
            "showing Killing",
            {ReportLine::line58, {0x3100, 0x0060}}},
    StepRow{Step::cleanupDeleteMessage,
            "KILL",
            "deleting a listed message",
            {ReportLine::line58, {0x3100, 0x0070}}},
    StepRow{
        Step::cleanupShowKilled, "KILL", "showing Killed", {ReportLine::line58, {0x3100, 0x0080}}},
    StepRow{Step::cleanupShowTotal,
            "KILL",
            "showing the total",
            {ReportLine::line58, {0x3100, 0x0090}}},
    StepRow{Step::cleanupCloseList,
            "KILL",
            "closing marked.dat",
            {ReportLine::line58, {0x3100, 0x00A0}}},
    StepRow{Step::cleanupDeleteList,
            "KILL",
            "deleting marked.dat",
            {ReportLine::line58, {0x3100, 0x00B0}}},
    StepRow{Step::failureTestCode,
            "KILL",
            "failure path: testing the failure",
            {ReportLine::line89, {0x3200, 0x0010}}},
    StepRow{Step::failureShowError,
            "KILL",
            "failure path: showing ERROR DELETING MESSAGES",
            {ReportLine::line89, {0x3200, 0x0020}}},
    StepRow{Step::failureShowRebuilding,
            "KILL",
            "failure path: showing REBUILDING DATA FILE",
            {ReportLine::line89, {0x3200, 0x0030}}},
    StepRow{Step::failureCloseList,
            "KILL",
            "failure path: closing marked.dat",
            {ReportLine::line89, {0x3200, 0x0040}}},
    StepRow{Step::failureDeleteList,
            "KILL",
            "failure path: deleting MARKED.DAT",
            {ReportLine::line89, {0x3200, 0x0050}}},
};

// Compares each row's step number with its index and stops at the first mismatch. Swapping the
// rows of scanLockFolder (2) and scanClearScreen (3) would put number 3 at index 2, so the result
// would be false. It walks the rows and not the enum, so a step appended to the enum has to get
// its row in the same change.
constexpr bool rowsInOrderOfSteps() {
  for (std::size_t i = 0; i < std::size(kSteps); ++i) {
    if (static_cast<std::size_t>(kSteps[i].step) != i) return false;
  }
  return true;
}
// Evaluated during compilation, so a row out of place stops the build and needs no test at run
// time. Without it a misplaced row would still compile, and a failure would be reported under
// another step's address.
static_assert(rowsInOrderOfSteps(), "stepRow() finds a row by its step's number");

}  // namespace

// The view points at the constant table itself, so it stays valid for the whole run and the rows
// can't be changed through it. Index i of the view is the row of step number i.
std::span<const StepRow> failingSteps() {
  return kSteps;
}

// Returns a reference into the table and copies nothing. `step` must be an enumerator that has a
// row: a number cast to Step from elsewhere is not checked here. The last row is
// failureDeleteList, number 39.
const StepRow& stepRow(Step step) {
  return kSteps[static_cast<std::size_t>(step)];
}

// Call it before the operation it describes: raiseFailure() attaches only a code, so the mark made
// here is what links a failure to its place. Leaving a call out would let the mark of an earlier
// step stand for the new one.
void markStep(runtime::Run& run, Step step) {
  run.trap.markStep(stepRow(step).position);
}

}  // namespace kordu::common
