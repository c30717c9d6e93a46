#include "runtime/screen/redirected_output.h"

#include <algorithm>
#include <cstring>

#include "runtime/base/byte_search.h"
#include "runtime/signals/guarded_signals.h"

namespace kordu::runtime {
namespace {

constexpr std::string_view kLineEnd = "\r\n";

// A CR or a LF becomes CR LF, a NUL is left out; all three lie below 0Eh.
bool changesInOutput(char byte) {
  return byte == '\r' || byte == '\n' || byte == '\0';
}

constexpr unsigned char kBelowEveryChange = 0x0E;

}  // namespace

void RedirectedOutput::addLine(std::string_view text) {
  addLine({text});
}

// A line that may not fit behind the collected ones is started in an empty
// buffer: a program ended while the buffer is written out then leaves whole
// lines behind. Only a line longer than the buffer is written out in pieces.
// The size is published before a flush and after the line end: the exit
// guard sees only bytes that are complete.
void RedirectedOutput::addLine(std::initializer_list<std::string_view> texts) {
  std::size_t length = 0;
  for (std::string_view text : texts)
    length += text.size();
  if (size_.load() + 2 * length + kLineEnd.size() > buffer_.size()) flush();
  std::size_t used = size_.load();
  for (std::string_view text : texts)
    used = append(text, used);
  used = makeRoom(used, kLineEnd.size());
  std::memcpy(buffer_.data() + used, kLineEnd.data(), kLineEnd.size());
  size_.store(used + kLineEnd.size());
}

// The bytes go in as runs between the ones that change.
std::size_t RedirectedOutput::append(std::string_view text, std::size_t used) {
  while (!text.empty()) {
    used = makeRoom(used, kLineEnd.size());
    std::size_t room = buffer_.size() - used;
    const char* start = text.data();
    const char* stop = findSpecialByte(start, start + std::min(room, text.size()),
                                       kBelowEveryChange, changesInOutput);
    std::size_t run = static_cast<std::size_t>(stop - start);
    std::memcpy(buffer_.data() + used, start, run);
    used += run;
    text.remove_prefix(run);
    if (run == room || text.empty()) continue;
    char changed = text.front();
    text.remove_prefix(1);
    if (changed == '\0') {
      // A name field is padded with NULs to its width.
      text.remove_prefix(std::min(text.find_first_not_of('\0'), text.size()));
      continue;
    }
    used = makeRoom(used, kLineEnd.size());
    std::memcpy(buffer_.data() + used, kLineEnd.data(), kLineEnd.size());
    used += kLineEnd.size();
  }
  return used;
}

std::size_t RedirectedOutput::makeRoom(std::size_t used, std::size_t bytes) {
  if (used + bytes <= buffer_.size()) return used;
  size_.store(used);
  flush();
  return 0;
}

void RedirectedOutput::flush() {
  std::size_t size = size_.load();
  if (size == 0) return;
  GuardedSignalsHeld whileWritten;
  sink_({buffer_.data(), size});
  size_.store(0);
}

}  // namespace kordu::runtime
