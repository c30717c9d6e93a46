// The one guard that puts the terminal and standard output right on every way
// out of the program: the normal exit and the guarded signals
// (runtime/signals/guarded_signals.h), whose handler takes this way out.
//
// On the way out the guard writes, in this order, the screen lines still
// waiting in the redirected output's buffer, the leaving sequence (on a
// terminal: the cursor to where the screen's cursor stands, colours reset,
// the cursor shown), and puts back the terminal modes that a key wait or a
// cursor query changed. It does that only with write() and tcsetattr(), so
// that the signal handler may take it. exit_guard.h arms it.
#pragma once

#include <termios.h>

#include <atomic>
#include <cstddef>
#include <string_view>

namespace kordu::runtime {

// The longest leaving sequence that the guard keeps.
inline constexpr std::size_t kMaxLeavingSequence = 48;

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

}  // namespace kordu::runtime
