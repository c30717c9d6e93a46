/*
 * Recognises a lone help or version argument and answers it on standard output, before any command
 * text is looked at.
 */
#include "command/interpreter_info.h"

#include <string_view>

#include "runtime/base/text.h"

namespace kordu::command {
namespace {

// These lines end in LF alone, unlike the CR LF of listings and error messages.
constexpr std::string_view kUsage =
    "Usage: kordu-command /C dir PATTERN[>FILE]\n"
    "       kordu-command --help | -h | /?  show this text\n"
    "       kordu-command --version         show the version\n"
    "\n"
    "The command interpreter that kordu starts to list its netmail folder.\n"
    "\"dir PATTERN\" lists the entries that PATTERN matches in the DOS \"dir\"\n"
    "layout, sorted by name, each line ended by CR LF, or \"File not found\" when\n"
    "nothing matches. PATTERN holds DOS names (C:\\ is the host root /, any letter\n"
    "case, the wildcards * and ? in its last part). With \">FILE\" the listing\n"
    "goes into FILE, created or emptied first; without it, to standard output.\n"
    "Any other command prints \"Bad command or file name\"; no host shell is run.\n"
    "\n"
    "Manual: man kordu-command\n";

}  // namespace

std::optional<InfoRequest> infoRequestOf(std::span<char* const> arguments) {
  // The size test also guards arguments[0] against an empty list. Two arguments such as "/C" and
  // "--help" are no request, so they go on to be read as a command.
  if (arguments.size() != 1) return std::nullopt;
  return runtime::infoRequestOfWord(runtime::upperCase(arguments[0]));
}

std::string infoText(InfoRequest request) {
  if (request == InfoRequest::usage) return std::string(kUsage);
  // KORDU_VERSION must be a macro for a string literal, since the three pieces are joined at
  // compile time.
  return "kordu-command " KORDU_VERSION "\n";
}

// False means that nothing was written, so the caller can go on to treat the same arguments as a
// command.
bool answerInfoRequest(std::span<char* const> arguments) {
  std::optional<InfoRequest> request = infoRequestOf(arguments);
  if (!request) return false;
  runtime::writeInfo(infoText(*request));
  return true;
}

}  // namespace kordu::command
