// Running a command line through the run's command interpreter.
#include "runtime/run/run_command.h"

namespace kordu::runtime {

void checkCommandLength(const Text& commandText) {
  if (commandText.size() > kMaxCommandLength) raiseFailure(FailureCode::illegalFunctionCall);
}

void runCommand(Run& run, const Text& commandText) {
  checkCommandLength(commandText);
  FailureCode failed = run.interpreter.runToEnd(run, commandText);
  // The command may have created, deleted or renamed anything.
  run.folders.distrust();
  if (failed != FailureCode::none) raiseFailure(failed);
}

}  // namespace kordu::runtime
