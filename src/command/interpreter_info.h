// What kordu-command says about itself when its whole argument list is
// "--help", "-h", "/?" or "--version" (in any letter case). Everything else
// is a command line as before: "/C dir PATTERN[>FILE]".
#pragma once

#include <optional>
#include <span>
#include <string>

#include "runtime/base/info_request.h"

namespace kordu::command {

using runtime::InfoRequest;

// What `arguments` (without the program's name) ask for: one argument that,
// upper-cased, is "--HELP", "-H" or "/?" asks for the usage text, one that is
// "--VERSION" for the version. Absent for anything else.
std::optional<InfoRequest> infoRequestOf(std::span<char* const> arguments);

// The text written for `request`, lines ended by LF: the usage, or
// "kordu-command" and the version of the build.
std::string infoText(InfoRequest request);

// When `arguments` ask for the usage or the version, writes its text to
// standard output and returns true; returns false otherwise.
bool answerInfoRequest(std::span<char* const> arguments);

}  // namespace kordu::command
