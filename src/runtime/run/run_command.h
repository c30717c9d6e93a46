// Running a command through the run's command interpreter.
#pragma once

#include "runtime/base/text.h"
#include "runtime/run/run.h"

namespace kordu::runtime {

inline constexpr std::size_t kMaxCommandLength = 124;

// 5 "Illegal function call" for a command text longer than the interpreter
// takes (124 characters).
void checkCommandLength(const Text& commandText);

// Runs `commandText` through the run's interpreter and waits for it; what the
// host layer knew of the folders is no longer trusted afterwards
// (FolderMemory::distrust()). 5 for a
// text over 124 characters or an interpreter that cannot start, 7 when
// memory is short.
void runCommand(Run& run, const Text& commandText);

}  // namespace kordu::runtime
