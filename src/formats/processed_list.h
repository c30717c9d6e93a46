// The processed list "marked.dat" in the message directory: one message file
// name per CR LF line, in the order the requests were marked. It is the only
// thing a scan hands on to a later clean-up.
#pragma once

#include "runtime/base/text.h"
#include "runtime/channels/channel_table.h"

namespace kordu::formats {

// message directory + "\marked.dat"
runtime::Text processedListPath(const runtime::Text& messageDirectory);

// Adds one name through `channel` to the list at `listPath` (what
// processedListPath() gives): opened, written and closed again at once, so
// that the list on disk holds every name added so far.
void addProcessedName(runtime::ChannelTable& channels, int channel, const runtime::Text& listPath,
                      const runtime::Text& messageFileName);

}  // namespace kordu::formats
