// The one guard that puts the terminal and standard output right on every way
// out of the program: the normal exit and SIGINT, SIGTERM and SIGHUP.
//
// On the way out the guard writes, in this order, the screen lines still
// waiting in the redirected output's buffer, the leaving sequence (on a
// terminal: the cursor to where the screen's cursor stands, colours reset,
// the cursor shown), and puts back the terminal modes that a key wait or a
// cursor query changed. Its signal handler only does that with write() and
// tcsetattr(), then lets the signal take its default course.
#pragma once

#include <signal.h>
#include <termios.h>

#include <atomic>
#include <cstddef>
#include <string_view>

namespace kordu::runtime {

// The longest leaving sequence that the guard keeps.
inline constexpr std::size_t kMaxLeavingSequence = 48;

// Arms the guard for the normal exit and the three signals; later calls do
// nothing. A signal that was ignored when the program started stays ignored.
void installExitGuard();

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

// Holds the guarded signals back for its lifetime, so that the guard never
// sees output half written out.
class GuardedSignalsBlocked {
 public:
  GuardedSignalsBlocked();
  ~GuardedSignalsBlocked();
  GuardedSignalsBlocked(const GuardedSignalsBlocked&) = delete;
  GuardedSignalsBlocked& operator=(const GuardedSignalsBlocked&) = delete;

 private:
  sigset_t previous_;
};

}  // namespace kordu::runtime
