#include "app/entry.h"

#include "app/program_info.h"
#include "cleanup/cleanup_mode.h"
#include "runtime/channels.h"
#include "runtime/console.h"
#include "runtime/failure_trap.h"
#include "scan/scan_mode.h"

namespace kordu::app {

using runtime::Text;

Mode selectMode(const Text& commandTail) {
  Text modeWord = runtime::upperCase(commandTail);
  return runtime::compareText(modeWord, "KILL") == runtime::Ordering::equal ? Mode::cleanup
                                                                            : Mode::scan;
}

int runKordu(std::span<char* const> arguments) {
  Text tail = runtime::commandTail(arguments);
  if (answerInfoRequest(tail)) return 0;
  return runtime::runProgram([&] {
    runtime::markStep(runtime::ReportLine::none);
    Mode mode = selectMode(tail);
    if (mode == Mode::cleanup) {
      cleanup::CleanupRun run;
      cleanup::runCleanup(run);
    } else {
      scan::ScanRun run;
      scan::runScan(run);
    }
  });
}

}  // namespace kordu::app
