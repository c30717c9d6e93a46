// What kordu says about itself when it is asked with "--help" or
// "--version": a person on a POSIX host types these to learn what a program
// is, and must not start a scan that deletes requests by doing so.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "runtime/base/info_request.h"

namespace kordu::app {

using runtime::InfoRequest;

// What a command tail, as commandTail() delivers it (leading blanks dropped,
// letters a to z upper-cased), asks for: exactly "--HELP", "-H" or "/?" asks
// for the usage text, exactly "--VERSION" for the version. Absent for every
// other tail, "--HELP NOW" and "--HELP " included: those choose a mode.
std::optional<InfoRequest> infoRequestOf(std::string_view commandTail);

// The text written for `request`, lines ended by LF: the usage, or "kordu"
// and the version of the build.
std::string infoText(InfoRequest request);

// When `commandTail` asks for the usage or the version, writes its text to
// standard output and returns true, having read, created and drawn nothing
// else; returns false otherwise.
bool answerInfoRequest(std::string_view commandTail);

}  // namespace kordu::app
