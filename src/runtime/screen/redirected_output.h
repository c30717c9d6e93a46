// The screen lines when standard output is not the terminal: each line's
// bytes and CR LF, collected in a buffer and written out in large pieces.
#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <functional>
#include <initializer_list>
#include <string_view>

namespace kordu::runtime {

class RedirectedOutput {
 public:
  // Receives the collected bytes, in order, whenever they are written out.
  using Sink = std::function<void(std::string_view)>;

  static constexpr std::size_t kBufferSize = 16384;

  explicit RedirectedOutput(Sink sink) : sink_(std::move(sink)) {}

  // Adds `text` and CR LF; a CR or a LF in the text becomes CR LF and a NUL
  // is left out. The bytes go to the sink when the buffer is full or at
  // flush().
  void addLine(std::string_view text);

  // As addLine() of the texts joined, without joining them.
  void addLine(std::initializer_list<std::string_view> texts);

  // Hands everything collected to the sink, with the exit guard's signals
  // held back meanwhile (GuardedSignalsHeld), so that the guard never writes
  // a piece twice.
  void flush();

  // What is collected and not yet written, for the exit guard
  // (terminal_guard.h), which writes it when the program is ended.
  const char* pendingData() const { return buffer_.data(); }
  const std::atomic<std::size_t>& pendingSize() const { return size_; }

 private:
  // Copies `text` behind the first `used` bytes; the bytes used after it.
  std::size_t append(std::string_view text, std::size_t used);
  // `used`, or 0 after writing out the buffer when `bytes` more do not fit.
  std::size_t makeRoom(std::size_t used, std::size_t bytes);

  Sink sink_;
  // Not cleared beforehand: only bytes written into it are ever read, and a
  // short run touches only the pages it fills.
  std::array<char, kBufferSize> buffer_;
  std::atomic<std::size_t> size_{0};
};

}  // namespace kordu::runtime
