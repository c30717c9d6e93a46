/*
 * Takes single keystrokes and cursor reports from a terminal switched to unbuffered, silent input.
 * Both entry points build an UnbufferedInput first and go on only while it is active, so a
 * descriptor without terminal modes ends the work early. The cursor query writes its request to
 * /dev/tty, then gathers the reply under one deadline and parses all of it again after each read.
 */
#include "runtime/screen/keyboard.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <string>

#include "runtime/base/write_all.h"
#include "runtime/screen/terminal_guard.h"

namespace kordu::runtime {
namespace {

constexpr std::string_view kAskCursor = "\x1b[6n";
constexpr std::size_t kLongestAnswer = 256;

// The terminal without line editing and echo for its lifetime; the exit
// guard puts the old modes back if the program is ended meanwhile.
class UnbufferedInput {
 public:
  // `when` decides about typed-ahead keys: TCSAFLUSH drops them, TCSANOW keeps them. With
  // `minimumBytes` 1 a read blocks until a byte comes, with 0 it returns at once.
  UnbufferedInput(int fd, cc_t minimumBytes, int when) : fd_(fd) {
    active_ = ::tcgetattr(fd, &saved_) == 0;
    if (!active_) return;
    termios changed = saved_;
    changed.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));
    changed.c_cc[VMIN] = minimumBytes;
    changed.c_cc[VTIME] = 0;
    // Noted before the change, so that a signal between the two calls still finds the modes to put
    // back.
    noteChangedModes(fd, saved_);
    ::tcsetattr(fd, when, &changed);
  }
  ~UnbufferedInput() {
    if (!active_) return;
    // Flushing drops the rest of a key that sends several bytes.
    ::tcsetattr(fd_, TCSAFLUSH, &saved_);
    forgetChangedModes();
  }
  UnbufferedInput(const UnbufferedInput&) = delete;
  UnbufferedInput& operator=(const UnbufferedInput&) = delete;

  bool active() const { return active_; }

 private:
  int fd_;
  termios saved_{};
  bool active_ = false;
};

// Reads what arrives within `timeoutMs` into `answer` until it holds a
// cursor report.
std::optional<CursorPosition> readCursorReport(int fd, int timeoutMs) {
  using Clock = std::chrono::steady_clock;
  // Fixed once, so that bytes trickling in cannot prolong the wait.
  auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  std::string answer;
  while (answer.size() < kLongestAnswer) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    pollfd input{fd, POLLIN, 0};
    // Less than a whole millisecond left counts as 0 and ends the wait.
    if (left.count() <= 0 || ::poll(&input, 1, static_cast<int>(left.count())) <= 0) break;
    char bytes[64];
    ssize_t got = ::read(fd, bytes, sizeof bytes);
    if (got <= 0) break;
    answer.append(bytes, static_cast<std::size_t>(got));
    if (auto position = parseCursorReport(answer)) return position;
  }
  return std::nullopt;
}

// Reads a decimal number at `at`, advancing it; nullopt without digits.
std::optional<int> readNumber(std::string_view text, std::size_t& at) {
  std::size_t start = at;
  int value = 0;
  // Five digits at most keep the value within 99999; a sixth stays unread and fails the caller's
  // check for ';' or 'R'.
  while (at < text.size() && text[at] >= '0' && text[at] <= '9' && at - start < 5) {
    value = value * 10 + (text[at] - '0');
    ++at;
  }
  if (at == start) return std::nullopt;
  return value;
}

// `at` must be the index of an ESC [. With ESC [ 12 ; 40 R the result is row 12, column 40; an
// arrow key's ESC [ A has no digits and gives nullopt.
std::optional<CursorPosition> reportAt(std::string_view text, std::size_t at) {
  at += 2;  // ESC [
  std::optional<int> row = readNumber(text, at);
  if (!row || at >= text.size() || text[at] != ';') return std::nullopt;
  ++at;
  std::optional<int> column = readNumber(text, at);
  if (!column || at >= text.size() || text[at] != 'R') return std::nullopt;
  return CursorPosition{*row, *column};
}

}  // namespace

void waitForKeystroke(int fd) {
  UnbufferedInput input(fd, 1, TCSAFLUSH);
  if (!input.active()) return;
  char key[32];
  while (::read(fd, key, sizeof key) < 0 && errno == EINTR) {
  }
}

std::optional<CursorPosition> askCursorPosition(int timeoutMs) {
  int fd = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  std::optional<CursorPosition> position;
  {
    // The inner block ends this object's life before the close, since its destructor still needs
    // `fd`.
    UnbufferedInput input(fd, 0, TCSANOW);
    if (input.active()) {
      writeAll(fd, kAskCursor);
      position = readCursorReport(fd, timeoutMs);
    }
  }
  ::close(fd);
  return position;
}

std::optional<CursorPosition> parseCursorReport(std::string_view answer) {
  std::optional<CursorPosition> last;
  for (std::size_t at = answer.find("\x1b["); at != std::string_view::npos;
       at = answer.find("\x1b[", at + 1)) {
    if (auto position = reportAt(answer, at)) last = position;
  }
  return last;
}

}  // namespace kordu::runtime
