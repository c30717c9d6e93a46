#include "redirected_lines.h"

#include <signal.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <string>

#include "reference_rules.h"

namespace kordu::bench {
namespace {

constexpr std::array<int, 3> kGuardedSignals = {SIGINT, SIGTERM, SIGHUP};

// Variables touched by the signal handler: the collected lines not yet written.
std::atomic<const char*> g_pendingData{nullptr};
std::atomic<const std::atomic<std::size_t>*> g_pendingSize{nullptr};

void writeFully(std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t written = ::write(STDOUT_FILENO, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return;
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
}

void writePendingOnSignal(int signal) {
  int savedErrno = errno;
  const char* data = g_pendingData.load();
  const std::atomic<std::size_t>* size = g_pendingSize.load();
  if (data != nullptr && size != nullptr) writeFully({data, size->load()});
  errno = savedErrno;
  // SA_RESETHAND put the default action back; the signal ends the program as soon
  // as this handler returns.
  ::raise(signal);
}

// The line's pieces from `target` on, a CR or a LF written as CR LF and a NUL not at
// all, then the line's own CR LF. Gives the end of what it wrote.
char* copyConverted(std::initializer_list<std::string_view> pieces, char* target) {
  for (std::string_view piece : pieces) {
    for (char c : piece) {
      if (static_cast<unsigned char>(c) > '\r' || (c != '\0' && c != '\n' && c != '\r')) {
        *target++ = c;
      } else if (c != '\0') {
        *target++ = '\r';
        *target++ = '\n';
      }
    }
  }
  std::memcpy(target, "\r\n", 2);
  return target + 2;
}

sigset_t guardedSet() {
  sigset_t set;
  sigemptyset(&set);
  for (int signal : kGuardedSignals)
    sigaddset(&set, signal);
  return set;
}

// Holds the guarded signals back for its lifetime.
class SignalsHeld {
 public:
  SignalsHeld() {
    sigset_t guarded = guardedSet();
    ::sigprocmask(SIG_BLOCK, &guarded, &previous_);
  }
  ~SignalsHeld() { ::sigprocmask(SIG_SETMASK, &previous_, nullptr); }
  SignalsHeld(const SignalsHeld&) = delete;
  SignalsHeld& operator=(const SignalsHeld&) = delete;

 private:
  sigset_t previous_;
};

void guard(int signal) {
  struct sigaction handler {};
  handler.sa_handler = writePendingOnSignal;
  handler.sa_flags = SA_RESETHAND | SA_RESTART;
  handler.sa_mask = guardedSet();
  struct sigaction previous {};
  ::sigaction(signal, &handler, &previous);
  if (previous.sa_handler == SIG_IGN) ::sigaction(signal, &previous, nullptr);
}

}  // namespace

RedirectedLines::RedirectedLines() : buffer_(new char[kBufferBytes]) {
  if (::isatty(STDOUT_FILENO)) throw UnsupportedInput("standard output is a terminal");
  g_pendingData.store(buffer_.get());
  g_pendingSize.store(&size_);
  for (int signal : kGuardedSignals)
    guard(signal);
}

RedirectedLines::~RedirectedLines() {
  flush();
  g_pendingSize.store(nullptr);
  g_pendingData.store(nullptr);
}

// The line's bytes go in behind the collected ones and count only once the whole
// line is there, so the handler never writes a part of a line. Room is made for the
// longest the line can become, every byte a CR or LF.
void RedirectedLines::printLine(std::initializer_list<std::string_view> pieces) {
  std::size_t longest = 2;
  for (std::string_view piece : pieces)
    longest += 2 * piece.size();
  if (size_.load() + longest > kBufferBytes) flush();
  if (longest > kBufferBytes) {
    std::string line(longest, '\0');
    line.resize(static_cast<std::size_t>(copyConverted(pieces, line.data()) - line.data()));
    SignalsHeld held;
    writeFully(line);
    return;
  }
  char* start = buffer_.get();
  size_.store(static_cast<std::size_t>(copyConverted(pieces, start + size_.load()) - start));
}

void RedirectedLines::flush() {
  std::size_t size = size_.load();
  if (size == 0) return;
  SignalsHeld held;
  writeFully({buffer_.get(), size});
  size_.store(0);
}

}  // namespace kordu::bench
