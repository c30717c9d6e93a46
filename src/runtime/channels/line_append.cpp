// Appending lines: bytes gather in the 512-byte buffer, which goes to the
// file when it is full and when the channel closes.
#include <algorithm>
#include <cstring>

#include "runtime/channels/channels.h"
#include "runtime/channels/dos_error_to_failure.h"

namespace kordu::runtime {
namespace {

constexpr std::string_view kLineEnd = "\r\n";

}  // namespace

void Channels::writeOutBuffer(Channel& channel) {
  if (channel.count == 0) return;
  writeForChannel(channel, std::span(channel.buffer.get(), channel.count));
  channel.count = 0;
}

void Channels::appendBytes(Channel& channel, std::string_view bytes) {
  while (!bytes.empty()) {
    if (channel.count == kLineBufferSize) writeOutBuffer(channel);
    std::size_t taken = std::min(bytes.size(), kLineBufferSize - channel.count);
    std::memcpy(channel.buffer.get() + channel.count, bytes.data(), taken);
    channel.count += taken;
    bytes.remove_prefix(taken);
    if (channel.count == kLineBufferSize) writeOutBuffer(channel);
  }
}

void Channels::printLine(int number, const Text& text) {
  Channel& channel = requireOpenChannel(number);
  if (channel.kind != ChannelKind::lineAppend) raiseFailure(FailureCode::badFileMode);
  appendBytes(channel, text);
  appendBytes(channel, kLineEnd);
}

// Only line append holds bytes back; record access has written every record
// already. A failure to write out or to close comes after the channel is
// closed. Line input writes nothing, so its close cannot lose data.
void Channels::closeChannel(int number) {
  Channel* channel = openChannel(number);
  if (channel == nullptr) return;
  bool wrote = channel->kind != ChannelKind::lineInput;
  FailureCode pending = FailureCode::none;
  if (channel->kind == ChannelKind::lineAppend && channel->count > 0)
    pending = writeWhole(*channel, std::span(channel->buffer.get(), channel->count));
  DosError closed = releaseChannel(*channel);
  if (pending != FailureCode::none) raiseFailure(pending);
  if (wrote && closed != DosError::none) raiseFailure(transferFailure(closed));
}

}  // namespace kordu::runtime
