// Clean-up mode: deletes every message that the processed list names, then
// the list.
#pragma once

#include "cleanup/cleanup_run.h"

namespace kordu::cleanup {

// Runs the whole clean-up; ends the run.
[[noreturn]] void runCleanup(CleanupRun& run);

}  // namespace kordu::cleanup
