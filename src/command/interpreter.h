// kordu-command: the command interpreter that kordu starts for its directory
// listing. It understands "/C dir PATTERN>FILE" and never hands its text to a
// host shell.
#pragma once

#include <span>

#include "runtime/host/folder_memory.h"
#include "runtime/host/host_files.h"

namespace kordu::command {

// Runs the command that `arguments` (without the program's name) give, on
// the host layer `host`. Returns the exit status.
int interpretCommand(std::span<char* const> arguments, runtime::HostFiles& host,
                     runtime::FolderMemory& folders);

}  // namespace kordu::command
