#include "app/entry.h"

#include "cleanup/cleanup_mode.h"
#include "runtime/base/command_tail.h"
#include "runtime/channels/channels.h"
#include "runtime/run/failure_trap.h"
#include "runtime/screen/console.h"
#include "scan/scan_mode.h"

namespace kordu::app {

using runtime::Text;

Mode selectMode(const Text& commandTail) {
  Text modeWord = runtime::upperCase(commandTail);
  return runtime::compareText(modeWord, "KILL") == runtime::Ordering::equal ? Mode::cleanup
                                                                            : Mode::scan;
}

int runKordu(std::span<char* const> arguments) {
  return runtime::runProgram([&] {
    runtime::markStep(runtime::ReportLine::none);
    Mode mode = selectMode(runtime::commandTail(arguments));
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
