// kordu-command: the command interpreter that kordu starts for its directory
// listing. It understands "/C dir PATTERN>FILE" and never hands its text to a
// host shell.
#pragma once

#include <span>

namespace kordu::command {

// Runs the command that `arguments` (without the program's name) give.
// Returns the exit status.
int runInterpreter(std::span<char* const> arguments);

}  // namespace kordu::command
