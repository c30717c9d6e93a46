/*
 * Builds the host double, the recorded screen and the listing interpreter as locals, lets
 * app::runMode() drive them to its end, and then copies what they recorded into the outcome. The
 * host is passed twice because it is both the file layer and the folder memory. Results are read
 * only after the mode returns, so an exception from it leaves no outcome.
 */
#include "support/in_process_run.h"

#include <algorithm>
#include <filesystem>

#include "app/entry.h"
#include "runtime/screen/console.h"
#include "support/in_process_interpreters.h"
#include "support/injected_host_files.h"
#include "support/recorded_screen.h"

namespace kordu::testing {
namespace {

std::string withoutNuls(std::string line) {
  line.erase(std::remove(line.begin(), line.end(), '\0'), line.end());
  return line;
}

}  // namespace

InProcessOutcome InProcessRunTest::runInProcess(const std::string& commandTail,
                                                const FaultPlan& faults,
                                                runtime::CommandInterpreter* interpreter) {
  InjectedHostFiles host(faults);
  // Placed before the mode starts, since only names made afterwards see it; canonical() throws if
  // the folder does not exist.
  host.placeCurrentDirectory(std::filesystem::canonical(dir.path()).string());
  RecordedScreen recorder;
  runtime::Console screen(recorder);
  InProcessInterpreter listing;
  InProcessOutcome outcome;
  outcome.exitStatus =
      app::runMode(commandTail, host, host, screen, interpreter ? *interpreter : listing);
  for (const std::string& line : recorder.lines())
    outcome.lines.push_back(withoutNuls(line));
  outcome.report = recorder.report();
  outcome.cells = screen.cells();
  outcome.removedWhileOpen = host.removedWhileOpen();
  return outcome;
}

}  // namespace kordu::testing
