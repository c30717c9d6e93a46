#include "runtime/channels/channel_opening.h"

#include <algorithm>
#include <memory>
#include <new>

namespace kordu::runtime {

void fillChannel(ChannelTable& channels, Channel& channel, ChannelKind kind, DosPath& path,
                 PendingHandle& handle, int recordLength) {
  try {
    if (kind == ChannelKind::recordAccess) {
      // A message channel opens again with the same length: only cleared.
      auto length = static_cast<std::size_t>(recordLength);
      if (channel.record.size() == length)
        std::fill(channel.record.begin(), channel.record.end(), '\0');
      else
        channel.record.assign(length, '\0');
    } else {
      std::size_t size = kind == ChannelKind::lineInput ? kLineInputBufferSize : kLineBufferSize;
      if (channel.bufferSize < size) {
        channel.buffer = std::make_unique_for_overwrite<char[]>(size);
        channel.bufferSize = size;
      }
    }
  } catch (const std::bad_alloc&) {
    channel.reset();
    raiseFailure(FailureCode::outOfMemory);
  }
  channels.occupy(channel, kind, path, handle.release(), recordLength);
}

}  // namespace kordu::runtime
