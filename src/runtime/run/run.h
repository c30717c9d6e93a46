// What one run of the program owns, made where the run starts and handed to
// the mode: the host layer, the screen and the command interpreter it was given, the DOS name
// rules, the channel table, the failure trap and the lock on the message folder. Also the two ways
// a run ends.
#pragma once

#include <functional>
#include <string>

#include "runtime/channels/channel_table.h"
#include "runtime/dos/dos_path.h"
#include "runtime/host/folder_memory.h"
#include "runtime/host/host_files.h"
#include "runtime/run/command_interpreter.h"
#include "runtime/run/failure_trap.h"
#include "runtime/run/folder_lock.h"
#include "runtime/screen/console.h"

namespace kordu::runtime {

struct Run {
  // Reads the host's working directory once: C:'s current directory for the
  // whole run.
  Run(HostFiles& hostFiles, FolderMemory& folderMemory, Console& console,
      CommandInterpreter& commandInterpreter);
  Run(const Run&) = delete;
  Run& operator=(const Run&) = delete;

  HostFiles& host;
  // What the host layer remembers of the folders: after a command another
  // program may have changed them (runCommand()).
  FolderMemory& folders;
  Console& screen;
  CommandInterpreter& interpreter;
  DosNames names;
  ChannelTable channels;
  FailureTrap trap;
  // Taken by the mode once it knows the message folder; let go when the run
  // ends, before the unhandled-failure report waits for a key.
  FolderLock folderLock;
};

// The normal end of a run: last failure 0, every channel closed, the folder
// lock let go, exit status 0. Never returns; runProgram() receives the end.
[[noreturn]] void endRun(Run& run);

// The one place where a run ends: makes the Run of what it is given with
// `firstStep` marked, runs `mode` on it, turns an unhandled failure into the
// report and the end after an unhandled failure, and gives the exit status,
// which is always 0. The folder lock is let go before the key wait that may
// follow the report, so that a run left waiting at a console holds up no
// other run. Memory that runs out while the Run is made is failure 7 at
// `firstStep`, reported before anything has been opened.
int runProgram(HostFiles& host, FolderMemory& folders, Console& screen,
               CommandInterpreter& interpreter, StepPosition firstStep,
               const std::function<void(Run&)>& mode);

// The unhandled-failure report of `failure`, exactly as written to standard
// output.
std::string unhandledFailureReport(const Failure& failure);

}  // namespace kordu::runtime
