#include "runtime/run/failure_trap.h"

#include <chrono>
#include <cstdio>
#include <thread>

#include "runtime/channels/channels.h"
#include "runtime/screen/console.h"

namespace kordu::runtime {
namespace {

struct TrapState {
  Handler armed;
  bool running = false;
  FailureCode last = FailureCode::none;
};

TrapState g_trap;

StepPosition g_currentStep;
// The source file of the step marked last. Its segment is folded only when a
// failure reads the step: steps are marked several times per message.
const char* g_currentStepFile = nullptr;

// FNV-1a folded to 16 bits: the same source file always gives the same segment.
std::uint16_t segmentOf(std::string_view fileName) {
  auto slash = fileName.find_last_of('/');
  if (slash != std::string_view::npos) fileName.remove_prefix(slash + 1);
  std::uint32_t hash = 2166136261u;
  for (unsigned char c : fileName) {
    hash ^= c;
    hash *= 16777619u;
  }
  return static_cast<std::uint16_t>((hash >> 16) ^ (hash & 0xFFFFu));
}

// The failure as raised, placed at the step that raised it; the last failure
// from now on.
Failure placed(const Failure& failure) {
  g_trap.last = failure.code();
  return Failure(failure.code(), currentStep());
}

// Thrown by endRun() and caught only by runProgram().
struct RunEnded {};

constexpr auto kPauseBeforeKeyWait = std::chrono::milliseconds(300);

std::string hex4(std::uint16_t value) {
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
    g_trap.running = true;
    try {
      closeChannel(channel);
    } catch (const Failure& failure) {
      report(placed(failure));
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

// The end after an unhandled failure: the report, every channel closed, the
// key wait on a console.
void reportUnhandled(const Failure& failure) {
  g_trap.running = false;
  report(failure);
  try {
    endAfterUnhandledFailure();
  } catch (const RunEnded&) {
  }
}

// No failure is handled while a handler runs: one raised inside it is
// unhandled at once.
void runHandler(const Handler& handler) {
  try {
    handler();
  } catch (const UnhandledFailure&) {
    throw;
  } catch (const Failure& raised) {
    throw UnhandledFailure(placed(raised));
  }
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
  if (!g_trap.running) raiseFailure(FailureCode::resumeWithoutError);
  g_trap.running = false;
  g_trap.last = FailureCode::none;
}

void markStep(ReportLine line, const char* sourceFile, unsigned sourceLine) {
  g_currentStep.line = line;
  g_currentStepFile = sourceFile;
  g_currentStep.location.offset = static_cast<std::uint16_t>(sourceLine * 4u);
}

StepPosition currentStep() {
  if (g_currentStepFile != nullptr) g_currentStep.location.segment = segmentOf(g_currentStepFile);
  return g_currentStep;
}

void runTrapped(const std::function<void()>& work) {
  try {
    work();
  } catch (const UnhandledFailure&) {
    throw;
  } catch (const Failure& raised) {
    Failure failure = placed(raised);
    if (!g_trap.armed || g_trap.running) throw UnhandledFailure(failure);
    g_trap.running = true;
    // Copy: the handler may arm another one, which replaces this one.
    Handler handler = g_trap.armed;
    runHandler(handler);
  }
}

void endRun() {
  g_trap.last = FailureCode::none;
  if (closeEveryChannelReporting()) endAfterUnhandledFailure();
  throw RunEnded{};
}

int runProgram(const std::function<void()>& mode) {
  try {
    mode();
    endRun();
  } catch (const RunEnded&) {
  } catch (const UnhandledFailure& failure) {
    reportUnhandled(failure);
  } catch (const Failure& failure) {
    reportUnhandled(placed(failure));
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
