// Line input over any file content: the lines read must be the ones a
// straightforward reading of the bytes gives, whatever falls on the 512-byte
// buffer boundaries.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_scratch.h"
#include "runtime/base/failure.h"
#include "runtime/channels/close_channel.h"
#include "runtime/channels/line_input.h"

namespace {

using kordu::runtime::kMaxTextLength;

// What reading the whole file gives: its lines, and whether the reading
// stopped at a line that a text cannot hold.
struct Reading {
  std::vector<std::string> lines;
  bool tooLong = false;
  bool operator==(const Reading&) const = default;
};

// The lines of `bytes`: data ends at the first 1Ah; a CR not right after a
// LF ends a line and takes a LF that follows it; NUL bytes are dropped; a
// line of more than 32767 bytes cannot be read.
Reading expectedReading(std::string_view bytes) {
  bytes = bytes.substr(0, bytes.find('\x1a'));
  Reading reading;
  std::size_t at = 0;
  while (at < bytes.size()) {
    std::string line;
    bool afterLineFeed = false;
    while (at < bytes.size()) {
      char byte = bytes[at++];
      if (byte == '\r' && !afterLineFeed) {
        if (at < bytes.size() && bytes[at] == '\n') ++at;
        break;
      }
      afterLineFeed = byte == '\n';
      if (byte != '\0') line += byte;
    }
    if (line.size() > kMaxTextLength) {
      reading.tooLong = true;
      return reading;
    }
    reading.lines.push_back(line);
  }
  return reading;
}

Reading readAll(const std::string& fileName) {
  constexpr int kChannel = 3;
  Reading reading;
  kordu::runtime::ChannelTable& channels = kordu::fuzz::scratchRun().channels;
  kordu::runtime::openInput(channels, fileName, kChannel);
  try {
    while (!kordu::runtime::atEnd(channels, kChannel))
      reading.lines.push_back(kordu::runtime::readLine(channels, kChannel));
  } catch (const kordu::runtime::Failure& failure) {
    if (failure.code() != kordu::runtime::FailureCode::illegalFunctionCall) std::abort();
    reading.tooLong = true;
  }
  kordu::runtime::closeChannel(channels, kChannel);
  return reading;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  kordu::fuzz::writeScratchFile("lines.txt", bytes);
  if (readAll(kordu::fuzz::scratchDosName("lines.txt")) != expectedReading(bytes)) std::abort();
  return 0;
}
