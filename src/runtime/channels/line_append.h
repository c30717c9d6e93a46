// Line append: adding lines to the end of a file on a channel.
#pragma once

#include "runtime/base/text.h"
#include "runtime/channels/channel_table.h"

namespace kordu::runtime {

// Opens a file for line append, creating it when it is missing; writing
// starts at the first 1Ah in its last 128 bytes, or at its end. 55 while a
// channel holds the file open.
void openAppend(ChannelTable& channels, const Text& fileName, int channel);

// Writes `text` and CR LF to a line append channel; the bytes reach the
// file when the channel's 512-byte buffer is full and when the channel
// closes (closeChannel).
void printLine(ChannelTable& channels, int channel, const Text& text);

}  // namespace kordu::runtime
