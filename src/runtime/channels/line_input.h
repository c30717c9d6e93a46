// Line input: reading an existing file line by line on a channel.
#pragma once

#include "runtime/base/text.h"
#include "runtime/channels/channel_table.h"

namespace kordu::runtime {

// Opens an existing file for line input. A missing file gives 53 and is
// not created.
void openInput(ChannelTable& channels, const Text& fileName, int channel);

// The next line of a line input channel: up to a CR (a LF right after it
// belongs to the line end), NUL bytes dropped. 62 when no data is left, 5
// when the line holds more than a text can (32767 bytes).
Text readLine(ChannelTable& channels, int channel);

// As readLine(), into `line`, whose buffer is reused. After a failure
// `line` may hold part of the line.
void readLine(ChannelTable& channels, int channel, Text& line);

// Whether a line input channel has no more data; for a record channel,
// whether its last getRecord() found less than a record. 54 for a line
// append channel.
bool atEnd(ChannelTable& channels, int channel);

}  // namespace kordu::runtime
