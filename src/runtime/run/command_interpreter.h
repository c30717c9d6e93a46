// What runs a command line for a run: the program starts the command
// interpreter that COMSPEC names (child_interpreter.h); a test may run the
// listing itself, on the run's own host layer.
#pragma once

#include "runtime/base/failure.h"
#include "runtime/base/text.h"

namespace kordu::runtime {

struct Run;

class CommandInterpreter {
 public:
  virtual ~CommandInterpreter() = default;

  // Runs `commandText` and waits for it to end. FailureCode::none once the
  // command has run, whatever it did; otherwise why it could not start:
  // illegalFunctionCall (no interpreter, or one that cannot be started) or
  // outOfMemory.
  virtual FailureCode runToEnd(Run& run, const Text& commandText) = 0;
};

}  // namespace kordu::runtime
