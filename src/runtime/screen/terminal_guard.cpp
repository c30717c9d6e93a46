#include "runtime/screen/terminal_guard.h"

#include <errno.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdlib>

#include "runtime/base/write_all.h"

namespace kordu::runtime {
namespace {

constexpr std::array<int, 4> kGuardedSignals = {SIGINT, SIGQUIT, SIGTERM, SIGHUP};

// The program's only process-wide state. A signal handler cannot be handed
// the run it interrupts, so what it must reach lives here: the bytes that put
// the terminal right, the screen lines not yet written, the terminal modes to
// restore, the child process to pass a signal on to, and the signal held
// back during a stretch that it must not cut in two. Everything else a run
// owns is made where it starts. All of it is read by the handler through
// lock-free atomics (or, for the bytes, published by one).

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

std::atomic<pid_t> g_child{0};

// Set for a GuardedSignalsHeld stretch; the handler then leaves the first
// signal in g_heldSignal instead of acting on it.
std::atomic<bool> g_holding{false};
std::atomic<int> g_heldSignal{0};

// Set once a write to standard output has failed: nothing more is written
// there, not even on the way out.
std::atomic<bool> g_outputGone{false};

std::atomic<bool> g_installed{false};
std::atomic<bool> g_left{false};

static_assert(std::atomic<pid_t>::is_always_lock_free && std::atomic<int>::is_always_lock_free &&
                  std::atomic<bool>::is_always_lock_free,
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

// The signal's course, once the way out is taken: the child first, so that
// it is on its way out too when the program ends; then the default action,
// put back here rather than by SA_RESETHAND, since a held signal leaves the
// handler in place.
void endBySignal(int signal) {
  pid_t child = g_child.load();
  if (child > 0) ::kill(child, signal);
  leaveTerminal();
  struct sigaction byDefault {};
  byDefault.sa_handler = SIG_DFL;
  sigemptyset(&byDefault.sa_mask);
  ::sigaction(signal, &byDefault, nullptr);
  ::raise(signal);
}

void onGuardedSignal(int signal) {
  if (g_holding.load()) {
    int none = 0;
    g_heldSignal.compare_exchange_strong(none, signal);
    return;
  }
  int savedErrno = errno;
  // In the handler the signal is blocked until it returns, and then ends the
  // program as it would have.
  endBySignal(signal);
  errno = savedErrno;
}

void guardSignal(int signal) {
  struct sigaction current {};
  if (::sigaction(signal, nullptr, &current) != 0 || current.sa_handler == SIG_IGN) return;
  struct sigaction guard {};
  guard.sa_handler = onGuardedSignal;
  guard.sa_flags = SA_RESTART;
  sigemptyset(&guard.sa_mask);
  for (int other : kGuardedSignals)
    sigaddset(&guard.sa_mask, other);
  ::sigaction(signal, &guard, nullptr);
}

}  // namespace

void writeToStandardOutput(std::string_view bytes) {
  if (g_outputGone.load()) return;
  if (!writeAll(STDOUT_FILENO, bytes)) g_outputGone.store(true);
}

void installExitGuard() {
  if (g_installed.exchange(true)) return;
  std::atexit(leaveTerminal);
  for (int signal : kGuardedSignals)
    guardSignal(signal);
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

void noteChildProcess(pid_t child) {
  g_child.store(child);
}

void forgetChildProcess() {
  g_child.store(0);
}

GuardedSignalsBlocked::GuardedSignalsBlocked() {
  sigset_t guarded;
  sigemptyset(&guarded);
  for (int signal : kGuardedSignals)
    sigaddset(&guarded, signal);
  ::sigprocmask(SIG_BLOCK, &guarded, &previous_);
}

GuardedSignalsBlocked::~GuardedSignalsBlocked() {
  ::sigprocmask(SIG_SETMASK, &previous_, nullptr);
}

GuardedSignalsHeld::GuardedSignalsHeld() : outermost_(!g_holding.exchange(true)) {}

// A signal that comes after the flag is cleared is acted on by the handler
// at once; one that came before is acted on here. Outside the handler the
// signal may be blocked, so it is let through once raised.
GuardedSignalsHeld::~GuardedSignalsHeld() {
  if (!outermost_) return;
  g_holding.store(false);
  int held = g_heldSignal.exchange(0);
  if (held == 0) return;
  endBySignal(held);
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, held);
  ::sigprocmask(SIG_UNBLOCK, &only, nullptr);
}

}  // namespace kordu::runtime
