/*
 * Keeps channels in one process-wide table and finds them by number, raising a failure when the
 * entry is not in the state the caller needs. A number is range-checked before it indexes the
 * table. Writes go through writeWhole(), which returns a code, or writeForChannel(), which raises
 * it and may free the channel first.
 */
#include "runtime/channels/channel_table.h"

#include <array>

#include "runtime/channels/channels.h"
#include "runtime/channels/dos_error_failures.h"

namespace kordu::runtime {
namespace {

std::array<Channel, kLastChannel + 1> g_channels;  // entry 0 is never used

bool isChannelNumber(int number) {
  return number >= 1 && number <= kLastChannel;
}

}  // namespace

Channel* openChannel(int number) {
  if (!isChannelNumber(number) || !g_channels[number].open) return nullptr;
  return &g_channels[number];
}

Channel& requireOpenChannel(int number) {
  Channel* channel = openChannel(number);
  if (channel == nullptr) raiseFailure(FailureCode::badFileNameOrNumber);
  return *channel;
}

Channel& requireClosedChannel(int number) {
  if (!isChannelNumber(number)) raiseFailure(FailureCode::badFileNameOrNumber);
  if (g_channels[number].open) raiseFailure(FailureCode::fileAlreadyOpen);
  return g_channels[number];
}

bool isOpenOnAnyChannel(const Text& canonical) {
  for (int number = 1; number <= kLastChannel; ++number) {
    if (g_channels[number].open && g_channels[number].canonical == canonical) return true;
  }
  return false;
}

DosError releaseChannel(Channel& channel) {
  // The close comes first because the assignment sets the handle to -1. Bytes still in the
  // channel's buffer are dropped unwritten, and the entry is free even when the close fails.
  DosError closed = hostFiles().close(channel.handle);
  channel = Channel{};
  return closed;
}

FailureCode writeWhole(Channel& channel, std::span<const char> bytes) {
  HostSize before = hostFiles().size(channel.handle);
  HostTransfer written = hostFiles().write(channel.handle, bytes);
  bool partial = written.count > 0 && written.count < bytes.size();
  // When the size could not be read there is no length to cut back to, so the fragment stays.
  if (partial && before.error == DosError::none) hostFiles().truncate(channel.handle, before.size);
  if (written.error != DosError::none) return transferFailure(written.error);
  return written.count < bytes.size() ? FailureCode::diskFull : FailureCode::none;
}

void writeForChannel(Channel& channel, std::span<const char> bytes) {
  FailureCode failure = writeWhole(channel, bytes);
  // The test is on the code, so an error that transferFailure() turns into diskFull closes the
  // channel too.
  if (failure == FailureCode::diskFull) releaseChannel(channel);
  if (failure != FailureCode::none) raiseFailure(failure);
}

bool channelIsOpen(int channel) {
  return openChannel(channel) != nullptr;
}

void resetChannels() {
  for (int number = 1; number <= kLastChannel; ++number) {
    if (g_channels[number].open) releaseChannel(g_channels[number]);
  }
}

}  // namespace kordu::runtime
