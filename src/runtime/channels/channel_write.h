// Writing the bytes of a channel that writes: a line append channel's
// buffer, a record channel's record.
#pragma once

#include <span>

#include "runtime/base/failure.h"
#include "runtime/channels/channel.h"
#include "runtime/channels/channel_table.h"
#include "runtime/host/host_files.h"

namespace kordu::runtime {

// Writes `bytes` for `channel`; the failure code, none when every byte was
// written. A write that the disk takes only in part (61 "Disk full", or an
// error after some bytes) leaves the file no longer than it was: a fragment
// of a list line would spoil the line appended after it, and a fragment of
// a header record would lengthen a short message without marking it.
FailureCode writeWhole(HostFiles& host, Channel& channel, std::span<const char> bytes);

// writeWhole() that raises: a short write closes the channel and raises 61
// "Disk full"; any other failure raises its code and leaves it open.
void writeForChannel(ChannelTable& channels, Channel& channel, std::span<const char> bytes);

}  // namespace kordu::runtime
