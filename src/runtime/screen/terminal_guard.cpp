#include "runtime/screen/terminal_guard.h"

#include <unistd.h>

#include <algorithm>
#include <array>

#include "runtime/base/write_all.h"
#include "runtime/signals/guarded_signals.h"

namespace kordu::runtime {
namespace {

// What the way out writes, and with the signal handler's own state
// (runtime/signals/guarded_signals.cpp) the program's only process-wide
// state. A signal handler cannot be handed the run it interrupts, so what it
// must reach through the way out lives here: the bytes that put the
// terminal right, the screen lines not yet written, the terminal modes to
// restore. Everything else a run owns is made where it starts. All of it is
// read through lock-free atomics (or, for the bytes, published by one).

// Two copies, so that a signal arriving while one is rewritten finds the
// other one whole.
struct LeavingSequence {
  std::array<char, kMaxLeavingSequence> bytes{};
  std::size_t size = 0;
};
std::array<LeavingSequence, 2> g_sequences;
std::atomic<int> g_activeSequence{0};

std::atomic<const char*> g_pendingData{nullptr};
std::atomic<const std::atomic<std::size_t>*> g_pendingSize{nullptr};

termios g_savedModes{};
std::atomic<int> g_changedModesFd{-1};

// Set once a write to standard output has failed: nothing more is written
// there, not even on the way out.
std::atomic<bool> g_outputGone{false};

std::atomic<bool> g_left{false};

static_assert(std::atomic<int>::is_always_lock_free && std::atomic<bool>::is_always_lock_free,
              "the signal handler may use only lock-free atomics");

void writePendingOutput() {
  const char* data = g_pendingData.load();
  const std::atomic<std::size_t>* size = g_pendingSize.load();
  if (data != nullptr && size != nullptr) writeToStandardOutput({data, size->load()});
}

void restoreModes() {
  int fd = g_changedModesFd.exchange(-1);
  if (fd >= 0) ::tcsetattr(fd, TCSANOW, &g_savedModes);
}

}  // namespace

void writeToStandardOutput(std::string_view bytes) {
  if (g_outputGone.load()) return;
  if (!writeAll(STDOUT_FILENO, bytes)) g_outputGone.store(true);
}

void setLeavingSequence(std::string_view bytes) {
  int next = 1 - g_activeSequence.load();
  LeavingSequence& sequence = g_sequences[static_cast<std::size_t>(next)];
  sequence.size = std::min(bytes.size(), kMaxLeavingSequence);
  std::copy_n(bytes.begin(), sequence.size, sequence.bytes.begin());
  g_activeSequence.store(next);
}

void setPendingOutput(const char* data, const std::atomic<std::size_t>* size) {
  g_pendingSize.store(nullptr);
  g_pendingData.store(data);
  g_pendingSize.store(size);
}

void noteChangedModes(int fd, const termios& saved) {
  g_changedModesFd.store(-1);
  g_savedModes = saved;
  g_changedModesFd.store(fd);
}

void forgetChangedModes() {
  g_changedModesFd.store(-1);
}

void leaveTerminal() {
  // A signal during the normal exit's writes would find the way out taken
  // and end the program with the collected lines half written or lost, so
  // it waits until they are out. The handler runs with them held already.
  GuardedSignalsBlocked blocked;
  if (g_left.exchange(true)) return;
  writePendingOutput();
  const LeavingSequence& sequence = g_sequences[static_cast<std::size_t>(g_activeSequence.load())];
  writeToStandardOutput({sequence.bytes.data(), sequence.size});
  restoreModes();
}

}  // namespace kordu::runtime
