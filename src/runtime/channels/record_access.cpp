// Record access: one record per call straight to and from the file, and the
// fields that lie over the record buffer.
#include <algorithm>
#include <cstring>
#include <limits>

#include "runtime/channels/channels.h"
#include "runtime/channels/dos_error_to_failure.h"

namespace kordu::runtime {
Channel& Channels::recordChannelForField(int number) {
  Channel* channel = openChannel(number);
  if (channel == nullptr || channel->kind != ChannelKind::recordAccess)
    raiseFailure(FailureCode::badFileMode);
  return *channel;
}

// The bytes of the record buffer under a field laid on this opening; a field
// that does not fit the buffer (laid on an earlier opening) is 50.
std::span<char> Channels::fieldBytes(const Field& field) {
  Channel& channel = recordChannelForField(field.channel);
  if (field.offset < 0 || field.width < 0 || field.offset > channel.recordLength - field.width) {
    raiseFailure(FailureCode::fieldOverflow);
  }
  return std::span(channel.record)
      .subspan(static_cast<std::size_t>(field.offset), static_cast<std::size_t>(field.width));
}

// The channel and the position of record `recordNumber`, checked in the order
// record number, channel, kind. Positions are 32-bit, as DOS's file pointer.
Channel& Channels::seekRecord(int number, std::int32_t recordNumber) {
  if (recordNumber < 1) raiseFailure(FailureCode::badRecordNumber);
  Channel& channel = requireOpenChannel(number);
  if (channel.kind != ChannelKind::recordAccess) raiseFailure(FailureCode::badFileMode);
  std::uint64_t position = static_cast<std::uint64_t>(recordNumber - 1) *
                           static_cast<std::uint64_t>(channel.recordLength);
  if (position > std::numeric_limits<std::uint32_t>::max())
    raiseFailure(FailureCode::badRecordNumber);
  DosError sought = host_.seek(channel.handle, position);
  if (sought != DosError::none) raiseFailure(transferFailure(sought));
  return channel;
}

std::vector<Field> Channels::defineFields(int channel, std::span<const int> widths) {
  std::vector<Field> fields(widths.size());
  defineFields(channel, widths, fields);
  return fields;
}

void Channels::defineFields(int channel, std::span<const int> widths, std::span<Field> fields) {
  Channel& records = recordChannelForField(channel);
  int offset = 0;
  for (std::size_t i = 0; i < widths.size(); ++i) {
    int width = widths[i];
    if (width < 0) raiseFailure(FailureCode::illegalFunctionCall);
    if (width > records.recordLength - offset) raiseFailure(FailureCode::fieldOverflow);
    fields[i] = Field{channel, offset, width};
    offset += width;
  }
}

// Widths of at least 0 overflow the record exactly when together they do.
void Channels::checkFieldRoom(int number, int length) {
  Channel& records = recordChannelForField(number);
  if (length > records.recordLength) raiseFailure(FailureCode::fieldOverflow);
}

Text Channels::fieldValue(const Field& field) {
  return Text(fieldBytesOf(field));
}

std::string_view Channels::fieldBytesOf(const Field& field) {
  std::span<char> bytes = fieldBytes(field);
  return std::string_view(bytes.data(), bytes.size());
}

void Channels::setField(const Field& field, const Text& text) {
  std::span<char> bytes = fieldBytes(field);
  std::size_t copied = std::min(text.size(), bytes.size());
  std::memcpy(bytes.data(), text.data(), copied);
  std::fill(bytes.begin() + static_cast<std::ptrdiff_t>(copied), bytes.end(), ' ');
}

// What the file does not hold of the record reads as zero bytes.
void Channels::getRecord(int channel, std::int32_t recordNumber) {
  Channel& records = seekRecord(channel, recordNumber);
  std::size_t filled = 0;
  while (filled < records.record.size()) {
    HostTransfer read = host_.read(records.handle, std::span(records.record).subspan(filled));
    if (read.error != DosError::none) raiseFailure(transferFailure(read.error));
    if (read.count == 0) break;
    filled += read.count;
  }
  std::fill(records.record.begin() + static_cast<std::ptrdiff_t>(filled), records.record.end(),
            '\0');
  records.readShort = filled < records.record.size();
}

void Channels::putRecord(int channel, std::int32_t recordNumber) {
  Channel& records = seekRecord(channel, recordNumber);
  writeForChannel(records, records.record);
  records.readShort = false;
}

}  // namespace kordu::runtime
