// Running a command through the command interpreter.
#pragma once

#include "runtime/base/text.h"

namespace kordu::runtime {

inline constexpr std::size_t kMaxCommandLength = 124;

// Runs `commandText` through the command interpreter and waits for it.
// 5 for a text over 124 characters or an interpreter that cannot start,
// 7 when memory is short.
void runCommand(const Text& commandText);

}  // namespace kordu::runtime
