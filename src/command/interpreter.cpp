#include "command/interpreter.h"

#include "command/command_line.h"
#include "command/directory_command.h"
#include "command/interpreter_info.h"
#include "command/listing_output.h"
#include "runtime/base/standard_streams.h"

namespace kordu::command {
namespace {

void writeMessage(runtime::HostFiles& host, std::string_view line) {
  ListingOutput console(host, -1);
  console.pending() += line;
  console.pending() += "\r\n";
  console.finish();
}

}  // namespace

int interpretCommand(std::span<char* const> arguments, runtime::HostFiles& host) {
  runtime::guardStandardStreams();
  if (answerInfoRequest(arguments)) return static_cast<int>(ExitStatus::success);
  std::optional<runtime::Text> text = commandTextOf(arguments);
  if (!text) {
    writeMessage(host, "kordu-command runs one command given as \"/C dir PATTERN[>FILE]\"");
    return static_cast<int>(arguments.empty() ? ExitStatus::success : ExitStatus::usage);
  }
  CommandLine command = parseCommandLine(*text);
  switch (command.kind) {
    case CommandKind::nothing:
      return static_cast<int>(ExitStatus::success);
    case CommandKind::directory: {
      runtime::DosNames names(host.currentDirectory());
      return static_cast<int>(runDirectoryCommand(command, host, names));
    }
    case CommandKind::unknown:
      break;
  }
  writeMessage(host, "Bad command or file name");
  return static_cast<int>(ExitStatus::unknownCommand);
}

}  // namespace kordu::command
