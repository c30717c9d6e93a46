// The interpreter's one command: "dir PATTERN", with an optional ">FILE".
#pragma once

#include "command/command_line.h"
#include "runtime/dos/dos_path.h"
#include "runtime/host/folder_memory.h"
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
// emptied first (output_file.h). An empty pattern, one that ends in a
// separator or names a folder lists everything in that folder. When nothing
// matches (or the folder does not exist) the listing is the single line
// "File not found".
//
// When the file cannot be created (a bad name, a missing folder, a read-only
// file, a symbolic link, a FIFO, a folder), "File creation error" goes to
// standard error and nothing is listed. When the listing does not go into it
// whole (a full disk, a write error), the file is deleted, a line naming it
// goes to standard error, and the status is outputFailed: a listing that a
// scan finds was always written whole. After either line, when the host
// told why, a second one gives the file's host path and the host's reason
// (error_messages.h).
//
// Memory that runs out (std::bad_alloc) leaves the command: the file, if it
// was made, is deleted first, as for any listing that did not go in whole.
//
// When the file cannot show in the listing, the folder is searched before
// the file is created, and that one reading of the folder also serves the
// case-insensitive lookup of the file's name.
ExitStatus runDirectoryCommand(const CommandLine& command, runtime::HostFiles& host,
                               runtime::FolderMemory& folders, runtime::DosNames& names);

}  // namespace kordu::command
