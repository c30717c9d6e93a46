#include "runtime/screen/redirected_output.h"

#include "runtime/screen/terminal_guard.h"

namespace kordu::runtime {

void RedirectedOutput::addLine(std::string_view text) {
  // A line that may not fit behind the collected ones is started in an empty
  // buffer: a program ended while the buffer is written out then leaves
  // whole lines behind. Only a line longer than the buffer is written out in
  // pieces.
  std::size_t longest = 2 * text.size() + 2;
  if (size_.load() + longest > buffer_.size()) flush();
  // The size is published before a flush and after the line end: the exit
  // guard sees only bytes that are complete.
  std::size_t used = size_.load();
  auto makeRoom = [&] {
    if (used + 2 <= buffer_.size()) return;
    size_.store(used);
    flush();
    used = 0;
  };
  for (char byte : text) {
    makeRoom();
    if (byte == '\r' || byte == '\n') {
      buffer_[used++] = '\r';
      buffer_[used++] = '\n';
    } else if (byte != '\0') {
      buffer_[used++] = byte;
    }
  }
  makeRoom();
  buffer_[used++] = '\r';
  buffer_[used++] = '\n';
  size_.store(used);
}

void RedirectedOutput::flush() {
  std::size_t size = size_.load();
  if (size == 0) return;
  GuardedSignalsBlocked blocked;
  sink_({buffer_.data(), size});
  size_.store(0);
}

}  // namespace kordu::runtime
