// The signals that end the program through its way out: SIGINT, SIGQUIT,
// SIGTERM and SIGHUP.
//
// Their handler takes, in this order, three steps: it passes the signal on
// to the child process that the program waits for (the interpreter), so
// that the child does not outlive the program; it takes the way out that
// the program registered (the screen's, which puts the terminal and
// standard output right); then it lets the signal take its default course.
//
// A stretch of work that a signal must not cut in two holds the signals
// back with GuardedSignalsHeld: the handler then only notes the signal, and
// the stretch's end takes those steps. GuardedSignalsBlocked blocks them
// instead, for work that a system call may not be spared.
#pragma once

#include <signal.h>
#include <sys/types.h>

namespace kordu::runtime {

// What is put right on every way out of the program. It runs inside the
// signal handler, so it must be async-signal-safe, and it runs at the normal
// exit too; it must do nothing when it runs again.
using WayOut = void (*)();

// Registers `wayOut` for the normal exit and arms the handler for the four
// signals; later calls do nothing. A signal that was ignored when the
// program started stays ignored.
void guardSignals(WayOut wayOut);

// The child process that a guarded signal is passed on to, from when it has
// started until it has ended; forgetChildProcess() before it is reaped, so
// that the signal never reaches a process that took over its number.
void noteChildProcess(pid_t child);
void forgetChildProcess();

// Blocks the guarded signals for its lifetime, so that the way out never
// sees output half written out.
class GuardedSignalsBlocked {
 public:
  GuardedSignalsBlocked();
  ~GuardedSignalsBlocked();
  GuardedSignalsBlocked(const GuardedSignalsBlocked&) = delete;
  GuardedSignalsBlocked& operator=(const GuardedSignalsBlocked&) = delete;

  // The signal mask before, for a child process started meanwhile to begin
  // with.
  const sigset_t& previousMask() const { return previous_; }

 private:
  sigset_t previous_;
};

// Holds the guarded signals back for its lifetime without changing the
// signal mask, for a stretch of work that is repeated (one per request, one
// per piece of redirected output written out): a guarded signal that arrives
// meanwhile is only noted, and when the object goes, the program takes the
// way out and ends by that signal as it would have at once. A stretch inside
// another one leaves that to the outer one.
class GuardedSignalsHeld {
 public:
  GuardedSignalsHeld();
  ~GuardedSignalsHeld();
  GuardedSignalsHeld(const GuardedSignalsHeld&) = delete;
  GuardedSignalsHeld& operator=(const GuardedSignalsHeld&) = delete;

 private:
  bool outermost_;
};

}  // namespace kordu::runtime
