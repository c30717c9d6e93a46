// The table of failing steps: every place where a failure can reach the
// unhandled-failure report, each with its report line number and a fixed
// code location (segment per module, offset per step). A report names its
// step by that address alone, so an address stays the same in every build
// and the manual can list them all. A new row needs its entry in the section
// FAILURE ADDRESSES of docs/kordu.1, with the same address, mode and name: a
// unit test compares the two.
#pragma once

#include <span>
#include <string_view>

#include "runtime/base/failure.h"
#include "runtime/run/run.h"

namespace kordu::common {

enum class Step {
  // Program start.
  chooseMode,
  // Scan driver.
  scanReadConfiguration,
  scanLockFolder,
  scanClearScreen,
  scanCheckFolderName,
  scanDeleteOldListing,
  scanBuildListingCommand,
  scanRunListingCommand,
  scanShowScreen,
  scanOpenListing,
  scanTestListingEnd,
  scanReadListingLine,
  scanCloseListing,
  scanDeleteListing,
  scanShowSummary,
  scanResetColour,
  // Per listing line.
  entryFilterLine,
  entryCheckRequest,
  entryDeleteProcessed,
  entryMarkRequest,
  // Scan recovery.
  recoveryShowError,
  recoveryCloseMessage,
  recoveryLeave,
  // Clean-up run.
  cleanupReadConfiguration,
  cleanupLockFolder,
  cleanupShowScreen,
  cleanupOpenList,
  cleanupTestListEnd,
  cleanupReadListLine,
  cleanupShowKilling,
  cleanupDeleteMessage,
  cleanupShowKilled,
  cleanupShowTotal,
  cleanupCloseList,
  cleanupDeleteList,
  // Clean-up failure path.
  failureTestCode,
  failureShowError,
  failureShowRebuilding,
  failureCloseList,
  failureDeleteList,
};

struct StepRow {
  Step step;
  std::string_view mode;  // "scan", "KILL", "both"
  std::string_view name;  // as the manual names it
  runtime::StepPosition position;
};

// Every row, in the program's order of steps.
std::span<const StepRow> failingSteps();

const StepRow& stepRow(Step step);

// Marks `step` as the one that runs next in `run`.
void markStep(runtime::Run& run, Step step);

}  // namespace kordu::common
