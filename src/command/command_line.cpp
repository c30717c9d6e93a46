/*
 * Takes the command text out of the interpreter's arguments and parses it into a CommandLine.
 * commandTextOf() strips the leading /C, and parseCommandLine() accepts just DIR with an optional
 * pattern and one output redirection; other non-empty text becomes the unknown command.
 */
#include "command/command_line.h"

#include <algorithm>

namespace kordu::command {
namespace {

using runtime::Text;

constexpr std::string_view kSeparators = " \t";

std::string_view trimmed(std::string_view text) {
  std::size_t first = text.find_first_not_of(kSeparators);
  if (first == std::string_view::npos) return {};
  std::size_t last = text.find_last_not_of(kSeparators);
  return text.substr(first, last - first + 1);
}

bool isDirectoryWord(std::string_view word) {
  return runtime::upperCase(word) == "DIR";
}

// Pipes, input redirection and appending are command-line operators that this
// interpreter does not have. None of them can stand in a DOS file name, so a
// text holding one is never a listing that kordu asked for.
bool usesUnsupportedOperator(std::string_view text) {
  // One ">" is a plain redirection; a second one, as in "DIR >>OUT", makes the text unsupported.
  return text.find_first_of("|<") != std::string_view::npos ||
         std::count(text.begin(), text.end(), '>') > 1;
}

CommandLine unknownCommand() {
  CommandLine command;
  command.kind = CommandKind::unknown;
  return command;
}

}  // namespace

std::optional<Text> commandTextOf(std::span<char* const> arguments) {
  Text joined;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    if (i > 0) joined += ' ';
    joined += arguments[i];
  }
  std::string_view tail = joined;
  // For an all-blank tail the search gives npos, which min() cuts to the length, so the tail
  // becomes empty.
  tail.remove_prefix(std::min(tail.find_first_not_of(kSeparators), tail.size()));
  // No blank is needed after the switch: "/Cdir" gives "dir". "/C" alone gives an empty text, not
  // an absent one.
  if (tail.size() < 2 || tail[0] != '/' || (tail[1] != 'C' && tail[1] != 'c')) return std::nullopt;
  tail.remove_prefix(2);
  tail.remove_prefix(std::min(tail.find_first_not_of(kSeparators), tail.size()));
  return Text(tail);
}

CommandLine parseCommandLine(std::string_view text) {
  text = trimmed(text);
  if (text.empty()) return {};
  if (usesUnsupportedOperator(text)) return unknownCommand();
  // ">" ends the word too, so "DIR>OUT" is still read as DIR.
  std::size_t wordEnd = std::min(text.find_first_of(" \t>"), text.size());
  if (!isDirectoryWord(text.substr(0, wordEnd))) return unknownCommand();

  std::string_view operands = text.substr(wordEnd);
  std::size_t redirection = operands.find('>');
  CommandLine command;
  command.kind = CommandKind::directory;
  // "DIR *.MSG >OUT" gives the pattern "*.MSG" and the output file "OUT". Without a ">" the count
  // is npos and the pattern takes all the operands.
  command.pattern = Text(trimmed(operands.substr(0, redirection)));
  if (redirection != std::string_view::npos) {
    command.outputFile = Text(trimmed(operands.substr(redirection + 1)));
  }
  return command;
}

}  // namespace kordu::command
