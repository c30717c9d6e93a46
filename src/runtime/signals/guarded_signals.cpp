#include "runtime/signals/guarded_signals.h"

#include <errno.h>

#include <array>
#include <atomic>
#include <cstdlib>

namespace kordu::runtime {
namespace {

constexpr std::array<int, 4> kGuardedSignals = {SIGINT, SIGQUIT, SIGTERM, SIGHUP};

// The signal handler's own state: with what the registered way out writes
// (the screen's terminal guard), the program's only process-wide state. A
// signal handler cannot be handed the run it interrupts, so what it must
// reach lives here: the way out to take, the child process to pass a signal
// on to, and the signal held back during a stretch that it must not cut in
// two. Everything else a run owns is made where it starts. The handler reads
// all of it through lock-free atomics.

std::atomic<WayOut> g_wayOut{nullptr};

std::atomic<pid_t> g_child{0};

// Set for a GuardedSignalsHeld stretch; the handler then leaves the first
// signal in g_heldSignal instead of acting on it.
std::atomic<bool> g_holding{false};
std::atomic<int> g_heldSignal{0};

std::atomic<bool> g_installed{false};

static_assert(std::atomic<WayOut>::is_always_lock_free && std::atomic<pid_t>::is_always_lock_free &&
                  std::atomic<int>::is_always_lock_free && std::atomic<bool>::is_always_lock_free,
              "the signal handler may use only lock-free atomics");

void takeWayOut() {
  if (WayOut wayOut = g_wayOut.load()) wayOut();
}

// The signal's course: the child first, so that it is on its way out too
// when the program ends; then the way out; then the default action, put back
// here rather than by SA_RESETHAND, since a held signal leaves the handler
// in place.
void endBySignal(int signal) {
  pid_t child = g_child.load();
  if (child > 0) ::kill(child, signal);
  takeWayOut();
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

void guardSignals(WayOut wayOut) {
  if (g_installed.exchange(true)) return;
  g_wayOut.store(wayOut);
  std::atexit(wayOut);
  for (int signal : kGuardedSignals)
    guardSignal(signal);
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
