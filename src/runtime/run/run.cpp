/*
 * Carries a run from its making to its end. runProgram() builds the Run, marks the first step and
 * calls the mode; endRun() closes the channels and throws RunEnded to unwind back to it, while a
 * failure that gets out goes through reportUnhandled() instead. Both ends share the
 * channel-closing loop and release the folder lock before a possible key wait.
 */
#include "runtime/run/run.h"

#include <chrono>
#include <cstdio>
#include <new>
#include <optional>
#include <thread>

#include "runtime/channels/close_channel.h"

namespace kordu::runtime {
namespace {

// Thrown by endRun() and caught only by runProgram().
struct RunEnded {};

constexpr auto kPauseBeforeKeyWait = std::chrono::milliseconds(300);

std::string hex4(std::uint16_t value) {
  // Four digits and the terminating null; a 16-bit value never needs more, and 0x1A gives "001A".
  char digits[5];
  std::snprintf(digits, sizeof digits, "%04X", static_cast<unsigned>(value));
  return digits;
}

void report(Run& run, const Failure& failure) {
  run.screen.writeReport(unhandledFailureReport(failure));
}

// Closing at either end of a run counts as running inside a handler, so a
// failure there is reported at once and the remaining channels still close.
bool closeEveryChannelReporting(Run& run) {
  // Becomes true once a close has failed, which tells endRun() to finish as after an unhandled
  // failure.
  bool failed = false;
  for (int channel = 1; channel <= kLastChannel; ++channel) {
    if (!run.channels.channelIsOpen(channel)) continue;
    run.trap.setHandlerRunning(true);
    try {
      closeChannel(run.channels, channel);
    } catch (const Failure& failure) {
      report(run, run.trap.placed(failure));
      failed = true;
    }
  }
  run.trap.setHandlerRunning(false);
  return failed;
}

void awaitKeyOnConsole(Console& screen) {
  // With redirected streams there is no prompt and no wait, so an unattended run does not hang
  // here.
  if (!screen.standardStreamsAreConsole()) return;
  screen.writeReport("\r\nHit any key to return to system");
  std::this_thread::sleep_for(kPauseBeforeKeyWait);
  screen.awaitKeystroke();
  screen.writeReport("\r\n");
}

void endAfterUnhandledFailure(Run& run) {
  closeEveryChannelReporting(run);
  run.folderLock.release();
  awaitKeyOnConsole(run.screen);
}

// The end after an unhandled failure: the report, every channel closed, the
// key wait on a console.
void reportUnhandled(Run& run, const Failure& failure) {
  // A failure raised inside a handler leaves the running flag set, since runHandler() only
  // rethrows.
  run.trap.setHandlerRunning(false);
  report(run, failure);
  try {
    endAfterUnhandledFailure(run);
  } catch (const RunEnded&) {
  }
}

}  // namespace

Run::Run(HostFiles& hostFiles, FolderMemory& folderMemory, Console& console,
         CommandInterpreter& commandInterpreter)
    : host(hostFiles),
      folders(folderMemory),
      screen(console),
      interpreter(commandInterpreter),
      names(hostFiles.currentDirectory()),
      channels(hostFiles, names),
      folderLock(hostFiles) {}

void endRun(Run& run) {
  run.trap.clearLastFailure();
  // This path goes over the channels still open once more and drops the lock itself; the release
  // below then finds no handle.
  if (closeEveryChannelReporting(run)) endAfterUnhandledFailure(run);
  run.folderLock.release();
  // RunEnded is not a Failure, so it passes through runTrapped() and runHandler() uncaught, even
  // when a mode ends the run inside a trapped stretch.
  throw RunEnded{};
}

int runProgram(HostFiles& host, FolderMemory& folders, Console& screen,
               CommandInterpreter& interpreter, StepPosition firstStep,
               const std::function<void(Run&)>& mode) {
  // Made in a try block of its own, because the handlers further down need a finished Run to
  // report through.
  std::optional<Run> made;
  try {
    made.emplace(host, folders, screen, interpreter);
  } catch (const std::bad_alloc&) {
    // No run yet: nothing is open and no lock is held.
    screen.writeReport(unhandledFailureReport(Failure(FailureCode::outOfMemory, firstStep)));
    awaitKeyOnConsole(screen);
    return 0;
  }
  Run& run = *made;
  run.trap.markStep(firstStep);
  try {
    mode(run);
    endRun(run);
  } catch (const RunEnded&) {
  } catch (const UnhandledFailure& failure) {
    // Already placed at its failing step, so it is reported as it is. This handler must precede
    // the one for Failure, its base class.
    reportUnhandled(run, failure);
  } catch (const Failure& failure) {
    // Raised outside any trapped stretch, so it still needs the marked step as its position.
    reportUnhandled(run, run.trap.placed(failure));
  } catch (const std::bad_alloc&) {
    reportUnhandled(run, run.trap.placed(Failure(FailureCode::outOfMemory)));
  }
  run.folderLock.release();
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

}  // namespace kordu::runtime
