/*
 * Keeps the state of the program's one failure handler and carries a run from its start to its
 * end. runProgram() is the outer frame: work inside it goes through runTrapped(), which calls the
 * armed handler for a failure, while a failure without a free handler travels up to runProgram()
 * to be reported. Both ways of ending close the open channels, and endRun() leaves by throwing
 * RunEnded, so it never returns to its caller.
 */
#include "runtime/failure_trap.h"

#include <chrono>
#include <cstdio>
#include <thread>

#include "runtime/channels.h"
#include "runtime/console.h"

namespace kordu::runtime {
namespace {

struct TrapState {
  Handler armed;
  bool running = false;
  FailureCode last = FailureCode::none;
};

TrapState g_trap;

// Thrown by endRun() and caught only by runProgram().
struct RunEnded {};

constexpr auto kPauseBeforeKeyWait = std::chrono::milliseconds(300);

std::string hex4(std::uint16_t value) {
  // Four digits and the ending zero: a 16-bit value never needs more.
  char digits[5];
  std::snprintf(digits, sizeof digits, "%04X", static_cast<unsigned>(value));
  return digits;
}

void report(const Failure& failure) {
  writeReport(unhandledFailureReport(failure));
}

// Closing at either end of a run counts as running inside a handler, so a
// failure there is reported at once and the remaining channels still close.
bool closeEveryChannelReporting() {
  bool failed = false;
  for (int channel = 1; channel <= kLastChannel; ++channel) {
    if (!channelIsOpen(channel)) continue;
    // With this set, raiseFailure() cannot choose the armed handler, so the failure lands in the
    // catch below and the loop goes on.
    g_trap.running = true;
    try {
      closeChannel(channel);
    } catch (const Failure& failure) {
      report(failure);
      failed = true;
    }
  }
  g_trap.running = false;
  return failed;
}

void endAfterUnhandledFailure() {
  closeEveryChannelReporting();
  if (!standardStreamsAreConsole()) return;
  writeReport("\r\nHit any key to return to system");
  std::this_thread::sleep_for(kPauseBeforeKeyWait);
  awaitKeystroke();
  writeReport("\r\n");
}

}  // namespace

void armTrap(Handler handler) {
  g_trap.armed = std::move(handler);
}

FailureCode lastFailure() {
  return g_trap.last;
}

bool handlerRunning() {
  return g_trap.running;
}

void leaveHandler() {
  // Outside a handler this is itself a failure, and an armed handler receives it.
  if (!g_trap.running) raiseFailure(FailureCode::resumeWithoutError);
  g_trap.running = false;
  g_trap.last = FailureCode::none;
}

void noteFailure(FailureCode code) {
  g_trap.last = code;
}

bool failureReachesHandler() {
  return g_trap.armed && !g_trap.running;
}

void runTrapped(const std::function<void()>& work) {
  try {
    work();
  } catch (const UnhandledFailure&) {
    throw;
  } catch (const Failure&) {
    // The flag stays set after the handler returns, until leaveHandler() or the end of the run
    // clears it. A failure raised meanwhile is therefore unhandled. The interrupted work is not
    // resumed.
    g_trap.running = true;
    // Copy: the handler may arm another one, which replaces this one.
    Handler handler = g_trap.armed;
    handler();
  }
}

void endRun() {
  // Cleared before the closing, so that a code noted by a failing close remains.
  g_trap.last = FailureCode::none;
  if (closeEveryChannelReporting()) endAfterUnhandledFailure();
  throw RunEnded{};
}

int runProgram(const std::function<void()>& mode) {
  try {
    mode();
    // A mode that returns normally ends like one that called endRun() itself: through RunEnded,
    // caught below.
    endRun();
  } catch (const RunEnded&) {
  } catch (const Failure& failure) {
    g_trap.running = false;
    report(failure);
    try {
      endAfterUnhandledFailure();
    } catch (const RunEnded&) {
    }
  }
  return 0;
}

std::string unhandledFailureReport(const Failure& failure) {
  std::string text = "\r\n";
  text += failureText(failure.code());
  text += " in line ";
  if (failure.position().line == ReportLine::none) {
    text += "No line number in ";
  } else {
    text += std::to_string(static_cast<int>(failure.position().line));
    text += " of ";
  }
  text += "module DERIR    at address ";
  text += hex4(failure.position().location.segment);
  text += ':';
  text += hex4(failure.position().location.offset);
  text += "\r\n";
  return text;
}

void resetTrap() {
  g_trap = TrapState{};
}

}  // namespace kordu::runtime
