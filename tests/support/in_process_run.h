// A whole scan or clean-up run in the test's own process: the run folder of
// NetmailTest, the host double with the test's faults, a recorded screen and
// an interpreter that lists in-process, all handed to the mode as the
// program hands it the real ones.
#pragma once

#include <string>
#include <vector>

#include "runtime/run/command_interpreter.h"
#include "runtime/screen/screen_model.h"
#include "support/injected_host_files.h"
#include "support/netmail_fixture.h"
#include "support/screen_lines.h"

namespace kordu::testing {

// The fault of `operation` on the file `fileName` (any letter case): it
// reports `error`.
InjectedFault hostFault(std::string operation, const std::string& fileName,
                        runtime::DosError error);

struct InProcessOutcome {
  int exitStatus = -1;
  // The screen lines as a redirected run shows them: without the NUL bytes
  // that a header's fields hold.
  Lines lines;
  std::string report;  // the unhandled-failure report's bytes; empty without one
  runtime::ScreenModel cells;
};

class InProcessRunTest : public NetmailTest {
 protected:
  // Runs the mode that `commandTail` selects with the run folder as C:'s
  // current directory, the `faults` injected, and `interpreter` (the
  // in-process listing when null) to run the listing command.
  InProcessOutcome runInProcess(const std::string& commandTail,
                                std::vector<InjectedFault> faults = {},
                                runtime::CommandInterpreter* interpreter = nullptr);
};

}  // namespace kordu::testing
