// The interpreter's one command: "dir PATTERN", with an optional ">FILE".
#pragma once

#include "command/command_line.h"
#include "runtime/dos/dos_path.h"
#include "runtime/host/host_files.h"

namespace kordu::command {

// Exit statuses of the interpreter. kordu does not look at them; they are
// for people who run the interpreter by hand.
enum class ExitStatus : int {
  success = 0,
  nothingFound = 1,
  outputFailed = 2,
  usage = 64,
  unknownCommand = 127,
};

// Lists the entries that match the pattern, sorted by their upper-cased
// names, on standard output or into the file after ">", which is created or
// emptied first. An empty pattern, one that ends in a separator or names a
// folder lists everything in that folder. When nothing matches (or the folder
// does not exist) the listing is the single line "File not found". When the
// file cannot be created, "File creation error" goes to standard error and
// nothing is listed.
ExitStatus runDirectoryCommand(const CommandLine& command, runtime::HostFiles& host,
                               runtime::DosNames& names);

}  // namespace kordu::command
