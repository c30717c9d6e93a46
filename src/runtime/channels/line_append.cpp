// Appending lines: bytes gather in the 512-byte buffer, which goes to the
// file when it is full and when the channel closes.
#include "runtime/channels/line_append.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "runtime/channels/channel_opening.h"
#include "runtime/channels/channel_write.h"
#include "runtime/channels/dos_error_to_failure.h"

namespace kordu::runtime {
namespace {

constexpr std::uint64_t kEndOfTextSearch = 128;
constexpr char kEndOfText = 0x1A;
constexpr std::string_view kLineEnd = "\r\n";

// Appending needs to read the end of the file: one that opens for writing
// only is refused all the same.
HostOpen openForAppending(HostFiles& host, const DosPath& path) {
  HostOpen opened =
      openCreatingMissing(host, path, [&] { return host.open(path, Opening::readWrite); });
  if (!refusedAccess(opened.error)) return opened;
  HostOpen writeOnly = host.open(path, Opening::write);
  if (writeOnly.error != DosError::none) return writeOnly;
  host.close(writeOnly.handle);
  raiseFailure(FailureCode::pathFileAccessError);
}

void checkTransfer(DosError error) {
  if (error != DosError::none) raiseFailure(transferFailure(error));
}

// Where appending starts: on the first 1Ah in the last 128 bytes, else at
// the end. The file is never shortened.
std::uint64_t appendPosition(HostFiles& host, int handle) {
  HostSize size = host.size(handle);
  checkTransfer(size.error);
  if (size.size == 0) return 0;
  std::uint64_t start = size.size - std::min(size.size, kEndOfTextSearch);
  checkTransfer(host.seek(handle, start));
  std::array<char, kEndOfTextSearch> buffer;
  // Only what the file holds is asked for: one read, without a second one
  // that finds the end.
  std::span<char> tail = std::span(buffer).first(static_cast<std::size_t>(size.size - start));
  std::size_t filled = 0;
  while (filled < tail.size()) {
    HostTransfer read = host.read(handle, tail.subspan(filled));
    checkTransfer(read.error);
    if (read.count == 0) break;
    filled += read.count;
  }
  auto endOfText = std::find(tail.begin(), tail.begin() + filled, kEndOfText);
  if (endOfText == tail.begin() + filled) return size.size;
  return start + static_cast<std::uint64_t>(endOfText - tail.begin());
}

void writeOutBuffer(ChannelTable& channels, Channel& channel) {
  if (channel.count == 0) return;
  writeForChannel(channels, channel, std::span(channel.buffer.get(), channel.count));
  channel.count = 0;
}

void appendBytes(ChannelTable& channels, Channel& channel, std::string_view bytes) {
  while (!bytes.empty()) {
    if (channel.count == kLineBufferSize) writeOutBuffer(channels, channel);
    std::size_t taken = std::min(bytes.size(), kLineBufferSize - channel.count);
    std::memcpy(channel.buffer.get() + channel.count, bytes.data(), taken);
    channel.count += taken;
    bytes.remove_prefix(taken);
    if (channel.count == kLineBufferSize) writeOutBuffer(channels, channel);
  }
}

}  // namespace

void openAppend(ChannelTable& channels, const Text& fileName, int channel) {
  DosPath& path = channels.checkedName(fileName);
  Channel& slot = channels.requireClosedChannel(channel);
  if (channels.isOpenOnAnyChannel(path.canonical)) raiseFailure(FailureCode::fileAlreadyOpen);
  HostFiles& host = channels.host();
  HostOpen opened = openForAppending(host, path);
  if (opened.error != DosError::none) raiseFailure(openingFailure(opened.error, false));
  PendingHandle handle(host, opened.handle);
  checkTransfer(host.seek(handle.handle(), appendPosition(host, handle.handle())));
  fillChannel(channels, slot, ChannelKind::lineAppend, path, handle, 0);
}

void printLine(ChannelTable& channels, int number, const Text& text) {
  Channel& channel = channels.requireOpenChannel(number);
  if (channel.kind != ChannelKind::lineAppend) raiseFailure(FailureCode::badFileMode);
  appendBytes(channels, channel, text);
  appendBytes(channels, channel, kLineEnd);
}

}  // namespace kordu::runtime
