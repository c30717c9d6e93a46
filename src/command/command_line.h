// The command text that kordu-command is given, and what it asks for.
//
// The interpreter is started as "kordu-command /C TEXT": TEXT is one argument
// when kordu starts it, several when a user types it by hand. The only command
// it knows is "dir PATTERN", optionally followed by ">FILE".
#pragma once

#include <optional>
#include <span>
#include <string_view>

#include "runtime/base/text.h"

namespace kordu::command {

enum class CommandKind {
  nothing,    // an empty command text: there is nothing to run
  directory,  // "dir PATTERN" with an optional ">FILE"
  unknown,    // any other command, or one using "|", "<" or ">>"
};

struct CommandLine {
  CommandKind kind = CommandKind::nothing;
  // The text between "dir" and ">" (or the end), without the blanks that
  // separate it from them; blanks inside it are kept. Empty: the current
  // directory.
  runtime::Text pattern;
  // The redirection target, trimmed the same way; absent without ">".
  std::optional<runtime::Text> outputFile;
};

// The command text carried by the interpreter's arguments: they are joined
// with single blanks and must begin with "/C" (either case), which is
// dropped together with the blanks after it. Absent when the arguments do not
// begin with "/C" (or there are none).
std::optional<runtime::Text> commandTextOf(std::span<char* const> arguments);

// Splits a command text into the command and its operands.
CommandLine parseCommandLine(std::string_view text);

}  // namespace kordu::command
