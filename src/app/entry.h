// The program's entry: the command tail chooses the mode once, and the mode
// runs to the end of the run.
#pragma once

#include <span>

#include "runtime/base/text.h"
#include "runtime/host/folder_memory.h"
#include "runtime/host/host_files.h"
#include "runtime/run/command_interpreter.h"
#include "runtime/screen/console.h"

namespace kordu::app {

enum class Mode { scan, cleanup };

// "KILL" exactly (after upper-casing) selects the clean-up; anything else,
// the empty tail included, the scan.
Mode selectMode(const runtime::Text& commandTail);

// The program: runs the mode that `arguments` (the program's arguments
// without its name) select, on the host layer `host` and the memory of its
// folders `folders`, with the screen that
// this process's standard output can show and the interpreter that COMSPEC
// names. Returns the exit status, which is always 0.
int runKordu(std::span<char* const> arguments, runtime::HostFiles& host,
             runtime::FolderMemory& folders);

// One run of the mode that `commandTail` selects, with what the run is
// given: the host layer and its memory of the folders, the screen and the
// command interpreter. Arms
// nothing process-wide, so a test can run a whole mode in its own process.
// Returns the exit status, which is always 0.
int runMode(const runtime::Text& commandTail, runtime::HostFiles& host,
            runtime::FolderMemory& folders, runtime::Console& screen,
            runtime::CommandInterpreter& interpreter);

}  // namespace kordu::app
