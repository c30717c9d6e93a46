/*
 * Turns the argument list into one exit status. Requests for usage or version are answered first;
 * otherwise the command text is extracted, parsed and dispatched by its kind. Complaints about the
 * command go to standard output through a short-lived ListingOutput, while exhausted memory in a
 * directory command is reported on standard error.
 */
#include "command/interpreter.h"

#include <new>

#include "command/command_line.h"
#include "command/directory_command.h"
#include "command/error_messages.h"
#include "command/interpreter_info.h"
#include "command/listing_output.h"
#include "runtime/base/standard_streams.h"

namespace kordu::command {
namespace {

void writeMessage(runtime::HostFiles& host, std::string_view line) {
  // The negative handle selects standard output. The result of finish() is dropped, so a failed
  // write leaves the exit status unchanged.
  ListingOutput console(host, -1);
  console.pending() += line;
  console.pending() += "\r\n";
  console.finish();
}

// Memory that runs out ends the command with DOS's words for it on standard
// error, never with an abort; the listing's file is gone by then.
ExitStatus runDirectory(const CommandLine& command, runtime::HostFiles& host,
                        runtime::FolderMemory& folders) {
  try {
    runtime::DosNames names(host.currentDirectory());
    return runDirectoryCommand(command, host, folders, names);
  } catch (const std::bad_alloc&) {
    reportOutOfMemory();
    return ExitStatus::outputFailed;
  }
}

}  // namespace

int interpretCommand(std::span<char* const> arguments, runtime::HostFiles& host,
                     runtime::FolderMemory& folders) {
  runtime::guardStandardStreams();
  if (answerInfoRequest(arguments)) return static_cast<int>(ExitStatus::success);
  std::optional<runtime::Text> text = commandTextOf(arguments);
  if (!text) {
    writeMessage(host, "kordu-command runs one command given as \"/C dir PATTERN[>FILE]\"");
    // An empty argument list counts as success here, though the message is still written;
    // arguments that yield no command text are a usage error.
    return static_cast<int>(arguments.empty() ? ExitStatus::success : ExitStatus::usage);
  }
  CommandLine command = parseCommandLine(*text);
  switch (command.kind) {
    case CommandKind::nothing:
      return static_cast<int>(ExitStatus::success);
    case CommandKind::directory:
      return static_cast<int>(runDirectory(command, host, folders));
    case CommandKind::unknown:
      break;
  }
  writeMessage(host, "Bad command or file name");
  return static_cast<int>(ExitStatus::unknownCommand);
}

}  // namespace kordu::command
