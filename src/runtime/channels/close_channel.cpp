#include "runtime/channels/close_channel.h"

#include <span>

#include "runtime/channels/channel_write.h"
#include "runtime/channels/dos_error_to_failure.h"

namespace kordu::runtime {

// Only line append holds bytes back; record access has written every record
// already. A failure to write out or to close comes after the channel is
// closed. Line input writes nothing, so its close cannot lose data.
void closeChannel(ChannelTable& channels, int number) {
  Channel* channel = channels.openChannel(number);
  if (channel == nullptr) return;
  bool wrote = channel->kind != ChannelKind::lineInput;
  FailureCode pending = FailureCode::none;
  if (channel->kind == ChannelKind::lineAppend && channel->count > 0)
    pending =
        writeWhole(channels.host(), *channel, std::span(channel->buffer.get(), channel->count));
  DosError closed = channels.release(*channel);
  if (pending != FailureCode::none) raiseFailure(pending);
  if (wrote && closed != DosError::none) raiseFailure(transferFailure(closed));
}

}  // namespace kordu::runtime
