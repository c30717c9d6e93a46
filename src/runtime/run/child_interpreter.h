// The command interpreter as a child process: the program that COMSPEC
// names, or kordu-command beside this program when COMSPEC is unset.
#pragma once

#include "runtime/run/command_interpreter.h"

namespace kordu::runtime {

class ChildInterpreter : public CommandInterpreter {
 public:
  // Started directly, never through a host shell, with the terminal handed
  // to it while it runs.
  FailureCode runToEnd(Run& run, const Text& commandText) override;
};

}  // namespace kordu::runtime
