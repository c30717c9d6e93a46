/*
 * Carries the program from its arguments to the end of one mode. runKordu answers a usage or
 * version request first, then builds one of two screens and hands it through runOnScreen to
 * runMode, which chooses the mode inside the run. The screen and the interpreter are locals passed
 * down by reference, so they live until the run has returned.
 */
#include "app/entry.h"

#include "app/program_info.h"
#include "cleanup/cleanup_mode.h"
#include "common/failing_step.h"
#include "runtime/base/command_tail.h"
#include "runtime/base/standard_streams.h"
#include "runtime/run/child_interpreter.h"
#include "runtime/run/run.h"
#include "runtime/screen/console_output.h"
#include "runtime/screen/exit_guard.h"
#include "runtime/screen/redirected_screen.h"
#include "runtime/screen/terminal_screen.h"
#include "scan/scan_mode.h"

namespace kordu::app {

using runtime::Text;

namespace {

// The run on the screen that `output` shows, with the interpreter that
// COMSPEC names.
int runOnScreen(const Text& commandTail, runtime::HostFiles& host, runtime::FolderMemory& folders,
                runtime::ScreenOutput& output) {
  runtime::Console screen(output);
  runtime::ChildInterpreter interpreter;
  return runMode(commandTail, host, folders, screen, interpreter);
}

}  // namespace

Mode selectMode(const Text& commandTail) {
  Text modeWord = runtime::upperCase(commandTail);
  // The whole tail is compared, not its first word: "kill" becomes "KILL" and cleans up, while
  // "KILL NOW" differs and scans.
  return runtime::compareText(modeWord, "KILL") == runtime::Ordering::equal ? Mode::cleanup
                                                                            : Mode::scan;
}

int runKordu(std::span<char* const> arguments, runtime::HostFiles& host,
             runtime::FolderMemory& folders) {
  runtime::guardStandardStreams();
  Text tail = runtime::commandTail(arguments);
  // Comes before the exit guard and the screens, so a tail such as "--HELP" returns with neither
  // set up and no mode chosen.
  if (answerInfoRequest(tail)) return 0;
  runtime::armExitGuard();
  runtime::ConsoleChoice choice = runtime::consoleChoiceOfProcess();
  if (choice.drawn) {
    runtime::TerminalScreen terminal(choice.colours);
    return runOnScreen(tail, host, folders, terminal);
  }
  runtime::RedirectedScreen lines;
  return runOnScreen(tail, host, folders, lines);
}

int runMode(const Text& commandTail, runtime::HostFiles& host, runtime::FolderMemory& folders,
            runtime::Console& screen, runtime::CommandInterpreter& interpreter) {
  // The lambda marks no step of its own before it calls selectMode, so runProgram is given the
  // position that stands for that choice.
  const runtime::StepPosition choosingTheMode = common::stepRow(common::Step::chooseMode).position;
  return runtime::runProgram(host, folders, screen, interpreter, choosingTheMode,
                             [&](runtime::Run& run) {
                               if (selectMode(commandTail) == Mode::cleanup) {
                                 // Declared outside the call because the handlers that runCleanup
                                 // arms hold a reference to these values.
                                 cleanup::CleanupRun cleanup;
                                 cleanup::runCleanup(run, cleanup);
                               } else {
                                 scan::ScanRun scan;
                                 scan::runScan(run, scan);
                               }
                             });
}

}  // namespace kordu::app
