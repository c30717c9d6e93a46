// A whole scan or clean-up run in the test's own process: the run folder of
// NetmailTest, the host double with the test's faults, a recorded screen and
// an interpreter that lists in-process, all handed to the mode as the
// program hands it the real ones.
#pragma once

#include <string>
#include <vector>

#include "runtime/run/command_interpreter.h"
#include "runtime/screen/screen_model.h"
#include "support/fault_plan.h"
#include "support/netmail_fixture.h"
#include "support/screen_lines.h"

namespace kordu::testing {

struct InProcessOutcome {
  int exitStatus = -1;
  // The screen lines as a redirected run shows them: without the NUL bytes
  // that a header's fields hold.
  Lines lines;
  std::string report;  // the unhandled-failure report's bytes; empty without one
  runtime::ScreenModel cells;
  // What the run deleted by name while it still held it open itself.
  std::vector<std::string> removedWhileOpen;
};

class InProcessRunTest : public NetmailTest {
 protected:
  // Runs the mode that `commandTail` selects with the run folder as C:'s
  // current directory, the `faults` injected, and `interpreter` (the
  // in-process listing when null) to run the listing command.
  InProcessOutcome runInProcess(const std::string& commandTail, const FaultPlan& faults = {},
                                runtime::CommandInterpreter* interpreter = nullptr);
};

}  // namespace kordu::testing
