// Temporary console: redirected output only. Replaced by the screen model and
// terminal renderer.
#include "runtime/console.h"

#include <unistd.h>

#include <string>

namespace kordu::runtime {
namespace {

// A write may take fewer bytes than it was given, so the loop goes on with the rest. An error or a
// count of zero ends it and drops what is left.
void writeAll(std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t written = ::write(STDOUT_FILENO, bytes.data(), bytes.size());
    if (written <= 0) return;
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
}

}  // namespace

void clearScreen() {}
void setColour(int, int) {}
void locate(int, int) {}

// Each CR and each LF becomes a full line end, so "a\rb" goes out as "a\r\nb\r\n", and NUL bytes
// are left out.
void printLine(std::string_view text) {
  std::string out;
  for (char c : text) {
    if (c == '\r' || c == '\n') {
      out += "\r\n";
    } else if (c != '\0') {
      out += c;
    }
  }
  out += "\r\n";
  writeAll(out);
}

void writeReport(std::string_view bytes) { writeAll(bytes); }

bool standardStreamsAreConsole() { return isatty(STDIN_FILENO) && isatty(STDOUT_FILENO); }

void awaitKeystroke() {}
void beforeChildProcess() {}
void afterChildProcess() {}

}  // namespace kordu::runtime
