// The one guard that puts the terminal and standard output right on every way
// out of the program: the normal exit and SIGINT, SIGQUIT, SIGTERM and
// SIGHUP.
//
// On the way out the guard writes, in this order, the screen lines still
// waiting in the redirected output's buffer, the leaving sequence (on a
// terminal: the cursor to where the screen's cursor stands, colours reset,
// the cursor shown), and puts back the terminal modes that a key wait or a
// cursor query changed. Its signal handler only does that with write() and
// tcsetattr(), then lets the signal take its default course. Before that it
// passes the signal on to the child process that the program waits for (the
// interpreter), so that the child does not outlive the program.
//
// A stretch of work that a signal must not cut in two holds the signals
// back with GuardedSignalsHeld: the handler then only notes the signal, and
// the stretch's end acts on it.
#pragma once

#include <signal.h>
#include <sys/types.h>
#include <termios.h>

#include <atomic>
#include <cstddef>
#include <string_view>

namespace kordu::runtime {

// The longest leaving sequence that the guard keeps.
inline constexpr std::size_t kMaxLeavingSequence = 48;

// Arms the guard for the normal exit and the four signals; later calls do
// nothing. A signal that was ignored when the program started stays ignored.
void installExitGuard();

// Writes `bytes` to standard output, unless a write there has failed before
// (a reader that has gone, a full disk, a terminal that hung up): then the
// rest of the output is dropped, the guard's own writes on the way out
// included, and the program goes on with its work. Async-signal-safe.
void writeToStandardOutput(std::string_view bytes);

// The bytes to write to standard output on the way out; longer ones are cut
// to kMaxLeavingSequence. Safe to call while a signal may arrive.
void setLeavingSequence(std::string_view bytes);

// Output that is not yet written: the first `*size` bytes of `data`. Both
// must live until the program ends.
void setPendingOutput(const char* data, const std::atomic<std::size_t>* size);

// Terminal modes of `fd` to put back on the way out, while the program has
// changed them; forgetChangedModes() once they are back.
void noteChangedModes(int fd, const termios& saved);
void forgetChangedModes();

// Takes the way out now: pending output, leaving sequence, terminal modes,
// with the guarded signals held back until they are written, so that a
// signal arriving during the normal exit's writes loses none of them. Only
// the first call does anything.
void leaveTerminal();

// The child process that a guarded signal is passed on to, from when it has
// started until it has ended; forgetChildProcess() before it is reaped, so
// that the signal never reaches a process that took over its number.
void noteChildProcess(pid_t child);
void forgetChildProcess();

// Holds the guarded signals back for its lifetime, so that the guard never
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

// Holds the guarded signals back for its lifetime without a system call,
// for a stretch of work that is cheap and repeated (one per request, one per
// piece of redirected output written out): a guarded signal that arrives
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
