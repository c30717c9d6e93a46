// What the clean-up does when a failure comes: it ends at once when the list
// is missing, and otherwise shows the failure, deletes the list and ends.
#pragma once

#include "cleanup/cleanup_run.h"

namespace kordu::cleanup {

// The handler that the clean-up arms. Never returns.
[[noreturn]] void cleanupFailurePath(const CleanupRun& run);

}  // namespace kordu::cleanup
