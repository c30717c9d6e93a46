// Reading lines: bytes come out of the buffer, and the buffer is refilled by
// one read when it is empty. Bytes that need no decision go into the line as
// one run, and a line that the buffer holds whole with its line end, as
// nearly every line of a listing is, is found by one search and taken at
// once.
#include "runtime/channels/line_input.h"

#include <algorithm>

#include "runtime/base/byte_search.h"
#include "runtime/channels/channel_opening.h"
#include "runtime/channels/dos_error_to_failure.h"

namespace kordu::runtime {
namespace {

constexpr int kEndOfData = -1;
constexpr unsigned char kEndOfText = 0x1A;

void takeByte(Channel& channel) {
  ++channel.position;
}

bool needsDecision(char byte) {
  return byte == '\r' || byte == '\n' || byte == '\0' ||
         static_cast<unsigned char>(byte) == kEndOfText;
}

// Moves the buffered bytes up to the next one that needs a decision (a line
// end, a NUL, a 1Ah), at most `room` of them, into `line`; how many it moved.
std::size_t takePlainRun(Channel& channel, Text& line, std::size_t room) {
  const char* start = channel.buffer.get() + channel.position;
  const char* end = start + std::min(room, channel.count - channel.position);
  const char* stop = findSpecialByte(start, end, kEndOfText + 1, needsDecision);
  line.append(start, stop);
  channel.position += static_cast<std::size_t>(stop - start);
  return static_cast<std::size_t>(stop - start);
}

// The line at the channel's position when the buffer holds it whole: plain
// bytes, no more than a text holds, then a CR with the byte after it, so
// that whether a LF belongs to the line end is known without a read. False,
// taking nothing, for any other line, which the byte-wise loop reads.
bool takeWholeLine(Channel& channel, Text& line) {
  if (!channel.dataAvailable) return false;
  const char* start = channel.buffer.get() + channel.position;
  const char* end = channel.buffer.get() + channel.count;
  const char* stop = findSpecialByte(start, end, kEndOfText + 1, needsDecision);
  if (stop == end || *stop != '\r' || end - stop < 2) return false;
  auto length = static_cast<std::size_t>(stop - start);
  // A buffer of 32 KiB holds no longer line whole; the rule stands should
  // the buffer grow.
  if (length > kMaxTextLength) return false;
  // clear() and append() copy without the overlap checks of assign().
  line.clear();
  line.append(start, length);
  channel.position += length + (stop[1] == '\n' ? 2 : 1);
  return true;
}

// The next byte, left in place; kEndOfData at the physical end or on a 1Ah,
// after which the channel delivers no more data and reads nothing.
int peekByte(HostFiles& host, Channel& channel) {
  if (!channel.dataAvailable) return kEndOfData;
  if (channel.position == channel.count) {
    HostTransfer read =
        host.read(channel.handle, std::span(channel.buffer.get(), channel.bufferSize));
    if (read.error != DosError::none) raiseFailure(transferFailure(read.error));
    channel.count = read.count;
    channel.position = 0;
  }
  if (channel.count == 0 ||
      static_cast<unsigned char>(channel.buffer[channel.position]) == kEndOfText) {
    channel.dataAvailable = false;
    return kEndOfData;
  }
  return static_cast<unsigned char>(channel.buffer[channel.position]);
}

Channel& lineInputChannel(ChannelTable& channels, int number) {
  Channel& channel = channels.requireOpenChannel(number);
  if (channel.kind == ChannelKind::lineAppend) raiseFailure(FailureCode::inputPastEndOfFile);
  if (channel.kind != ChannelKind::lineInput) raiseFailure(FailureCode::badFileMode);
  return channel;
}

}  // namespace

void openInput(ChannelTable& channels, const Text& fileName, int channel) {
  DosPath& path = channels.checkedName(fileName);
  Channel& slot = channels.requireClosedChannel(channel);
  HostOpen opened = channels.host().open(path, Opening::read);
  if (opened.error != DosError::none) raiseFailure(openingFailure(opened.error, true));
  PendingHandle handle(channels.host(), opened.handle);
  fillChannel(channels, slot, ChannelKind::lineInput, path, handle, 0);
}

// A CR ends the line, and a LF right after it belongs to that end. A LF
// anywhere else is part of the line, and so is a CR that directly follows
// such a LF. A line longer than a text can hold cannot be read: 5, with the
// line's first 32767 bytes taken from the channel.
Text readLine(ChannelTable& channels, int number) {
  Text line;
  readLine(channels, number, line);
  return line;
}

void readLine(ChannelTable& channels, int number, Text& line) {
  Channel& channel = lineInputChannel(channels, number);
  if (takeWholeLine(channel, line)) return;
  HostFiles& host = channels.host();
  if (peekByte(host, channel) == kEndOfData) raiseFailure(FailureCode::inputPastEndOfFile);
  line.clear();
  bool afterLineFeed = false;
  for (int byte = peekByte(host, channel); byte != kEndOfData; byte = peekByte(host, channel)) {
    if (takePlainRun(channel, line, kMaxTextLength - line.size()) > 0) {
      afterLineFeed = false;
      continue;
    }
    takeByte(channel);
    if (byte == '\r' && !afterLineFeed) {
      if (peekByte(host, channel) == '\n') takeByte(channel);
      break;
    }
    afterLineFeed = byte == '\n';
    if (byte == '\0') continue;
    if (line.size() == kMaxTextLength) raiseFailure(FailureCode::illegalFunctionCall);
    line += static_cast<char>(byte);
  }
}

bool atEnd(ChannelTable& channels, int number) {
  Channel& channel = channels.requireOpenChannel(number);
  switch (channel.kind) {
    case ChannelKind::lineInput:
      // A plain byte in the buffer is data; only an empty buffer or a 1Ah
      // needs peekByte().
      if (channel.dataAvailable && channel.position < channel.count &&
          static_cast<unsigned char>(channel.buffer[channel.position]) != kEndOfText)
        return false;
      return peekByte(channels.host(), channel) == kEndOfData;
    case ChannelKind::recordAccess:
      return channel.readShort;
    case ChannelKind::lineAppend:
      break;
  }
  raiseFailure(FailureCode::badFileMode);
}

}  // namespace kordu::runtime
