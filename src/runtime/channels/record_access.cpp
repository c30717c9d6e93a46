// Record access: one record per call straight to and from the file, and the
// fields that lie over the record buffer.
#include "runtime/channels/record_access.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <span>

#include "runtime/channels/channel_opening.h"
#include "runtime/channels/channel_write.h"
#include "runtime/channels/dos_error_to_failure.h"

namespace kordu::runtime {
namespace {

// A file that refuses reading and writing is opened for writing, else for
// reading: a read-only file opens, and only a later write fails. The first
// opening leaves the file's type and the read-only rule to its first write,
// which a message that is only read never makes.
HostOpen openForRecords(HostFiles& host, const DosPath& path) {
  HostOpen opened =
      openCreatingMissing(host, path, [&] { return host.open(path, Opening::records); });
  if (!refusedAccess(opened.error)) return opened;
  opened = host.open(path, Opening::write);
  if (opened.error == DosError::none) return opened;
  return host.open(path, Opening::read);
}

void openRandomAt(ChannelTable& channels, DosPath& path, int channel, int recordLength) {
  Channel& slot = channels.requireClosedChannel(channel);
  if (recordLength <= 0 || recordLength > kMaxRecordLength)
    raiseFailure(FailureCode::illegalFunctionCall);
  HostOpen opened = openForRecords(channels.host(), path);
  if (opened.error != DosError::none) raiseFailure(openingFailure(opened.error, false));
  PendingHandle handle(channels.host(), opened.handle);
  fillChannel(channels, slot, ChannelKind::recordAccess, path, handle, recordLength);
}

Channel& recordChannelForField(ChannelTable& channels, int number) {
  Channel* channel = channels.openChannel(number);
  if (channel == nullptr || channel->kind != ChannelKind::recordAccess)
    raiseFailure(FailureCode::badFileMode);
  return *channel;
}

// The bytes of the record buffer under a field laid on this opening; a field
// that does not fit the buffer (laid on an earlier opening) is 50.
std::span<char> fieldBytes(ChannelTable& channels, const Field& field) {
  Channel& channel = recordChannelForField(channels, field.channel);
  if (field.offset < 0 || field.width < 0 || field.offset > channel.recordLength - field.width) {
    raiseFailure(FailureCode::fieldOverflow);
  }
  return std::span(channel.record)
      .subspan(static_cast<std::size_t>(field.offset), static_cast<std::size_t>(field.width));
}

// The channel and the position of record `recordNumber`, checked in the order
// record number, channel, kind. Positions are 32-bit, as DOS's file pointer.
Channel& seekRecord(ChannelTable& channels, int number, std::int32_t recordNumber) {
  if (recordNumber < 1) raiseFailure(FailureCode::badRecordNumber);
  Channel& channel = channels.requireOpenChannel(number);
  if (channel.kind != ChannelKind::recordAccess) raiseFailure(FailureCode::badFileMode);
  std::uint64_t position = static_cast<std::uint64_t>(recordNumber - 1) *
                           static_cast<std::uint64_t>(channel.recordLength);
  if (position > std::numeric_limits<std::uint32_t>::max())
    raiseFailure(FailureCode::badRecordNumber);
  DosError sought = channels.host().seek(channel.handle, position);
  if (sought != DosError::none) raiseFailure(transferFailure(sought));
  return channel;
}

}  // namespace

void openRandom(ChannelTable& channels, const Text& fileName, int channel, int recordLength) {
  openRandomAt(channels, channels.checkedName(fileName), channel, recordLength);
}

void openRandomInFolder(ChannelTable& channels, const DosFolder& folder, std::string_view name,
                        int channel, int recordLength) {
  openRandomAt(channels, channels.checkedNameInFolder(folder, name), channel, recordLength);
}

// Widths of at least 0 overflow the record exactly when together they do.
void checkFieldRoom(ChannelTable& channels, int channel, int length) {
  Channel& records = recordChannelForField(channels, channel);
  if (length > records.recordLength) raiseFailure(FailureCode::fieldOverflow);
}

std::string_view fieldBytesOf(ChannelTable& channels, const Field& field) {
  std::span<char> bytes = fieldBytes(channels, field);
  return std::string_view(bytes.data(), bytes.size());
}

void setField(ChannelTable& channels, const Field& field, const Text& text) {
  std::span<char> bytes = fieldBytes(channels, field);
  std::size_t copied = std::min(text.size(), bytes.size());
  std::memcpy(bytes.data(), text.data(), copied);
  std::fill(bytes.begin() + static_cast<std::ptrdiff_t>(copied), bytes.end(), ' ');
}

// What the file does not hold of the record reads as zero bytes.
void getRecord(ChannelTable& channels, int channel, std::int32_t recordNumber) {
  Channel& records = seekRecord(channels, channel, recordNumber);
  HostFiles& host = channels.host();
  std::size_t filled = 0;
  while (filled < records.record.size()) {
    HostTransfer read = host.read(records.handle, std::span(records.record).subspan(filled));
    if (read.error != DosError::none) raiseFailure(transferFailure(read.error));
    if (read.count == 0) break;
    filled += read.count;
  }
  std::fill(records.record.begin() + static_cast<std::ptrdiff_t>(filled), records.record.end(),
            '\0');
  records.readShort = filled < records.record.size();
}

void putRecord(ChannelTable& channels, int channel, std::int32_t recordNumber) {
  Channel& records = seekRecord(channels, channel, recordNumber);
  writeForChannel(channels, records, records.record);
  records.readShort = false;
}

}  // namespace kordu::runtime
