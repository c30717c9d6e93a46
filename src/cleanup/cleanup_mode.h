// Clean-up mode: deletes every message that the processed list names, then
// the list.
#pragma once

#include "cleanup/cleanup_run.h"
#include "runtime/run/run.h"

namespace kordu::cleanup {

// Runs the whole clean-up; ends the run.
[[noreturn]] void runCleanup(runtime::Run& run, CleanupRun& cleanup);

}  // namespace kordu::cleanup
