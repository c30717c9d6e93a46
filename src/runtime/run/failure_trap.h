// The failure trap: which handler receives a raised failure, the last failure
// code, and the two ways a run ends.
//
// A run starts with no handler armed. A failure raised while a handler is
// armed and none is running abandons the work in progress and starts the
// handler; any other failure is unhandled and ends the run with the
// unhandled-failure report. No failure is handled while a handler runs.
#pragma once

#include <functional>
#include <string>

#include "runtime/base/failure.h"

namespace kordu::runtime {

using Handler = std::function<void()>;

// Marks the step that runs next: a failure raised before the next mark reports
// this step's stretch and a code location fixed by where the mark stands in
// the source. The caller's place comes from the file and line builtins that
// GCC and clang share: std::source_location is missing with clang 14 on
// libstdc++, which the fuzz build uses.
void markStep(ReportLine line, const char* sourceFile = __builtin_FILE(),
              unsigned sourceLine = __builtin_LINE());

// The position of the step marked last.
StepPosition currentStep();

// Makes `handler` the armed handler, replacing the one armed before. Arming
// inside a running handler does not end it.
void armTrap(Handler handler);

// The code of the most recent failure; 0 before the first one and after
// leaveHandler() or endRun().
FailureCode lastFailure();

// Ends the running handler: the trap goes back to armed and the last failure
// to 0. Raises 20 "RESUME without error" when no handler is running.
void leaveHandler();

bool handlerRunning();

// Runs `work` as a stretch that the armed handler may take over: when a
// failure raised inside it reaches the handler, `work` is abandoned, the
// handler runs, and runTrapped() returns when the handler returns.
// Unhandled failures pass through.
void runTrapped(const std::function<void()>& work);

// The normal end of a run: last failure 0, every channel closed, exit status 0.
// Never returns; runProgram() receives the end.
[[noreturn]] void endRun();

// The one place where a run ends: runs `mode`, turns an unhandled failure into
// the report and the end after an unhandled failure, and gives the exit
// status, which is always 0.
int runProgram(const std::function<void()>& mode);

// The unhandled-failure report of `failure`, exactly as written to standard
// output.
std::string unhandledFailureReport(const Failure& failure);

// Starts a fresh run: no handler armed, none running, last failure 0.
void resetTrap();

// A failure that reached no handler, with the position of its failing step;
// it passes every trapped stretch on its way to runProgram().
class UnhandledFailure : public Failure {
 public:
  explicit UnhandledFailure(const Failure& failure) : Failure(failure) {}
};

}  // namespace kordu::runtime
