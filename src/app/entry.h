// The program's entry: the command tail chooses the mode once, and the mode
// runs to the end of the run.
#pragma once

#include <span>

#include "runtime/base/text.h"
#include "runtime/host/host_files.h"

namespace kordu::app {

enum class Mode { scan, cleanup };

// "KILL" exactly (after upper-casing) selects the clean-up; anything else,
// the empty tail included, the scan.
Mode selectMode(const runtime::Text& commandTail);

// Runs the mode that `arguments` (the program's arguments without its name)
// select, on the host layer `host`. Returns the exit status, which is always
// 0.
int runKordu(std::span<char* const> arguments, runtime::HostFiles& host);

}  // namespace kordu::app
