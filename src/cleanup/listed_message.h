// Deleting the message that one line of the processed list names.
#pragma once

#include "cleanup/cleanup_run.h"
#include "runtime/channels/channel_table.h"
#include "runtime/channels/file_start.h"

namespace kordu::cleanup {

// Deletes the files that the clean-up's list line names in its message
// directory and says whether anything was deleted; `start` is the run's
// reader of the listed files. A line holding "\", "/" or ":" is refused with
// 64 "Bad file name" before anything is deleted, so the list can never reach
// a file elsewhere. A message that is gone, and a file under a plain name that
// is no longer a processed request (the message base was renumbered), are left
// alone: false, and no failure.
bool deleteListedMessage(runtime::ChannelTable& channels, runtime::FileStart& start,
                         CleanupRun& cleanup);

}  // namespace kordu::cleanup
