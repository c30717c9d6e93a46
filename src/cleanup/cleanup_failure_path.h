// What the clean-up does when a failure comes: it ends at once when the list
// is missing, and otherwise shows the failure, deletes the list and ends.
#pragma once

#include "cleanup/cleanup_run.h"
#include "runtime/run/run.h"

namespace kordu::cleanup {

// The handler that the clean-up arms. Never returns.
[[noreturn]] void cleanupFailurePath(runtime::Run& run, const CleanupRun& cleanup);

}  // namespace kordu::cleanup
