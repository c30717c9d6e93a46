// Deleting the message that one line of the processed list names.
#pragma once

#include "runtime/base/text.h"
#include "runtime/channels/channels.h"

namespace kordu::cleanup {

// Deletes the files that `listLine` names in the message directory and says
// whether anything was deleted. A line holding "\", "/" or ":" is refused with
// 64 "Bad file name" before anything is deleted, so the list can never reach
// a file elsewhere. A message that is gone, and a file under a plain name that
// is no longer a processed request (the message base was renumbered), are left
// alone: false, and no failure.
bool deleteListedMessage(runtime::Channels& channels, const runtime::Text& messageDirectory,
                         const runtime::Text& listLine);

}  // namespace kordu::cleanup
