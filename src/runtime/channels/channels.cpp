
/*
 * Finds channels by number or name, writes bytes for them and lets them go. writeForChannel()
 * raises what writeWhole() returns, after releasing the channel on a full disk. Each release
 * lowers openCount_, by which the name search knows when to stop.
 */
#include "runtime/channels/channels.h"

#include <array>

#include "runtime/channels/dos_error_to_failure.h"

namespace kordu::runtime {
bool Channels::isOpenOnAnyChannel(const Text& canonical) const {
  // 0 is no channel number, so no channel is left out.
  return isOpenOnAnotherChannel(canonical, 0);
}

// A run holds few channels open at once; the search ends with the last one.
bool Channels::isOpenOnAnotherChannel(const Text& canonical, int except) const {
  int unseen = openCount_;
  for (int number = 1; number <= kLastChannel && unseen > 0; ++number) {
    if (!table_[number].open) continue;
    if (number != except && table_[number].path.canonical == canonical) return true;
    --unseen;
  }
  return false;
}

DosError Channels::releaseChannel(Channel& channel) {
  // The close needs the handle, so the reset follows it; the entry is freed even when the close
  // fails.
  DosError closed = host_.close(channel.handle).error;
  channel.reset();
  --openCount_;
  return closed;
}

FailureCode Channels::writeWhole(Channel& channel, std::span<const char> bytes) {
  // Taken before the write, as a later size would include a fragment.
  HostSize before = host_.size(channel.handle);
  HostTransfer written = host_.write(channel.handle, bytes);
  bool partial = written.count > 0 && written.count < bytes.size();
  if (partial && before.error == DosError::none) host_.truncate(channel.handle, before.size);
  if (written.error != DosError::none) return transferFailure(written.error);
  return written.count < bytes.size() ? FailureCode::diskFull : FailureCode::none;
}

void Channels::writeForChannel(Channel& channel, std::span<const char> bytes) {
  FailureCode failure = writeWhole(channel, bytes);
  if (failure == FailureCode::diskFull) releaseChannel(channel);
  if (failure != FailureCode::none) raiseFailure(failure);
}

bool Channels::channelIsOpen(int number) const {
  // The range check comes first, so a number such as 300 never indexes table_.
  return isChannelNumber(number) && table_[number].open;
}

Channels::~Channels() {
  for (int number = 1; number <= kLastChannel; ++number) {
    if (table_[number].open) releaseChannel(table_[number]);
  }
}

}  // namespace kordu::runtime
