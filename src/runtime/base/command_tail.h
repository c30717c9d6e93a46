// The command tail: the text behind the program's name on its command line.
#pragma once

#include <span>

#include "runtime/base/text.h"

namespace kordu::runtime {

// The program's arguments joined with single blanks, up to a CR or NUL,
// leading blanks dropped, a to z upper-cased.
Text commandTail(std::span<char* const> arguments);

}  // namespace kordu::runtime
