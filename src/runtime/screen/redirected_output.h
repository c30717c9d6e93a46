// The screen lines when standard output is not the terminal: each line's
// bytes and CR LF, collected in a buffer and written out in large pieces.
#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <functional>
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

  // Hands everything collected to the sink, with the exit guard's signals
  // held back meanwhile, so that the guard never writes a piece twice.
  void flush();

  // What is collected and not yet written, for the exit guard
  // (terminal_guard.h), which writes it when the program is ended.
  const char* pendingData() const { return buffer_.data(); }
  const std::atomic<std::size_t>& pendingSize() const { return size_; }

 private:
  Sink sink_;
  std::array<char, kBufferSize> buffer_{};
  std::atomic<std::size_t> size_{0};
};

}  // namespace kordu::runtime
