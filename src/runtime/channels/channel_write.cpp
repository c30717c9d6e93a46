/*
 * Sends bytes to the host and turns what it took into a failure code, which writeForChannel()
 * raises.
 */
#include "runtime/channels/channel_write.h"

#include "runtime/channels/dos_error_to_failure.h"

namespace kordu::runtime {

FailureCode writeWhole(HostFiles& host, Channel& channel, std::span<const char> bytes) {
  HostSize before = host.size(channel.handle);
  HostTransfer written = host.write(channel.handle, bytes);
  bool partial = written.count > 0 && written.count < bytes.size();
  // If 40 of 100 bytes appended to a 1000-byte file are taken, it is cut back to 1000.
  if (partial && before.error == DosError::none) host.truncate(channel.handle, before.size);
  if (written.error != DosError::none) return transferFailure(written.error);
  // A short count without an error counts as a full disk.
  return written.count < bytes.size() ? FailureCode::diskFull : FailureCode::none;
}

void writeForChannel(ChannelTable& channels, Channel& channel, std::span<const char> bytes) {
  FailureCode failure = writeWhole(channels.host(), channel, bytes);
  // The release comes before the raise, which does not return.
  if (failure == FailureCode::diskFull) channels.release(channel);
  if (failure != FailureCode::none) raiseFailure(failure);
}

}  // namespace kordu::runtime
