// The screen lines of a run whose standard output is not a terminal, as kordu writes
// them: the text's bytes, then CR LF; a CR or a LF in the text becomes CR LF and a NUL
// is left out. They are collected and written out in few large writes.
//
// As in kordu, a run that SIGINT, SIGTERM or SIGHUP ends still writes every whole line
// collected: the signal's handler writes them and lets the signal take its default
// course, and a write of the normal way holds those signals back meanwhile, so that no
// line is written twice or cut. There is one RedirectedLines per process.
#pragma once

#include <atomic>
#include <cstddef>
#include <initializer_list>
#include <memory>
#include <string_view>

namespace kordu::bench {

class RedirectedLines {
 public:
  static constexpr std::size_t kBufferBytes = 256 * 1024;

  // Asks whether standard output is a terminal (one ioctl): kordu draws the screen
  // there instead, which is not modelled (UnsupportedInput). Then installs the
  // signal handler: one sigaction per signal (a second one puts an ignored signal
  // back to ignored, as kordu leaves it).
  RedirectedLines();
  ~RedirectedLines();
  RedirectedLines(const RedirectedLines&) = delete;
  RedirectedLines& operator=(const RedirectedLines&) = delete;

  // One screen line made of `pieces` one after the other.
  void printLine(std::initializer_list<std::string_view> pieces);
  void printLine(std::string_view text) { printLine({text}); }

  // Writes everything collected to standard output.
  void flush();

 private:
  std::unique_ptr<char[]> buffer_;
  std::atomic<std::size_t> size_{0};
};

}  // namespace kordu::bench
