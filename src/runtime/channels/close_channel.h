// Closing a channel of any kind.
#pragma once

#include "runtime/channels/channel_table.h"

namespace kordu::runtime {

// Writes what is pending and closes; a channel that is not open is passed
// over. The channel is closed even when writing out fails. The failures are
// those of writing out a line append channel's buffer, else of closing a
// channel that wrote; closing a line input channel cannot fail.
void closeChannel(ChannelTable& channels, int channel);

}  // namespace kordu::runtime
