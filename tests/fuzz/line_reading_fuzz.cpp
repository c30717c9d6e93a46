// Line input over any file content: the lines read must be the ones a
// straightforward reading of the bytes gives, whatever falls on the 512-byte
// buffer boundaries.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_scratch.h"
#include "runtime/channels/channels.h"

namespace {

using kordu::runtime::kMaxTextLength;

// The lines of `bytes`: data ends at the first 1Ah; a CR not right after a
// LF ends a line and takes a LF that follows it; NUL bytes are dropped; a
// line ends after 32767 bytes.
std::vector<std::string> expectedLines(std::string_view bytes) {
  bytes = bytes.substr(0, bytes.find('\x1a'));
  std::vector<std::string> lines;
  std::size_t at = 0;
  while (at < bytes.size()) {
    std::string line;
    bool afterLineFeed = false;
    while (at < bytes.size() && line.size() < kMaxTextLength) {
      char byte = bytes[at++];
      if (byte == '\r' && !afterLineFeed) {
        if (at < bytes.size() && bytes[at] == '\n') ++at;
        break;
      }
      afterLineFeed = byte == '\n';
      if (byte != '\0') line += byte;
    }
    lines.push_back(line);
  }
  return lines;
}

std::vector<std::string> readAllLines(const std::string& fileName) {
  constexpr int kChannel = 3;
  std::vector<std::string> lines;
  kordu::runtime::Channels& channels = kordu::fuzz::scratchRun().channels;
  channels.openInput(fileName, kChannel);
  while (!channels.atEnd(kChannel))
    lines.push_back(channels.readLine(kChannel));
  channels.closeChannel(kChannel);
  return lines;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  kordu::fuzz::writeScratchFile("lines.txt", bytes);
  if (readAllLines(kordu::fuzz::scratchDosName("lines.txt")) != expectedLines(bytes)) std::abort();
  return 0;
}
