// The failure trap: which handler receives a raised failure, the last failure
// code, and the step that is running.
//
// A run starts with no handler armed. A failure raised while a handler is
// armed and none is running abandons the work in progress and starts the
// handler; any other failure is unhandled and ends the run with the
// unhandled-failure report (run.h). No failure is handled while a handler
// runs.
#pragma once

#include <functional>
#include <new>

#include "runtime/base/failure.h"

namespace kordu::runtime {

using Handler = std::function<void()>;

// A failure that reached no handler, placed at its failing step; it passes
// every trapped stretch on its way to the end of the run.
class UnhandledFailure : public Failure {
 public:
  explicit UnhandledFailure(const Failure& failure) : Failure(failure) {}
};

class FailureTrap {
 public:
  // Makes `handler` the armed handler, replacing the one armed before.
  // Arming inside a running handler does not end it.
  void armTrap(Handler handler);

  // The code of the most recent failure; 0 before the first one and after
  // leaveHandler() or clearLastFailure().
  FailureCode lastFailure() const { return last_; }
  void clearLastFailure() { last_ = FailureCode::none; }

  // Ends the running handler: the trap goes back to armed and the last
  // failure to 0. Raises 20 "RESUME without error" when no handler is
  // running.
  void leaveHandler();

  // Runs `work` as a stretch that the armed handler may take over: when a
  // failure raised inside it reaches the handler, `work` is abandoned, the
  // handler runs, and runTrapped() returns when the handler returns. A
  // failure that reaches no handler leaves as an UnhandledFailure. Memory
  // that runs out inside `work` (std::bad_alloc) is failure 7 "Out of
  // memory", raised where it ran out. Any callable will do.
  template <typename Work>
  void runTrapped(Work&& work) {
    try {
      work();
    } catch (const UnhandledFailure&) {
      throw;
    } catch (const Failure& raised) {
      receive(raised);
    } catch (const std::bad_alloc&) {
      receive(Failure(FailureCode::outOfMemory));
    }
  }

  // The step that runs next: a failure raised before the next mark is
  // reported at this position.
  void markStep(StepPosition step) { step_ = step; }

  // The failure as raised, placed at the running step; the last failure from
  // now on.
  Failure placed(const Failure& raised);

  // While the run closes its channels at either end, it counts as running
  // inside a handler.
  void setHandlerRunning(bool running) { running_ = running; }
  bool handlerRunning() const { return running_; }

 private:
  // Hands a failure raised in a trapped stretch to the armed handler.
  void receive(const Failure& raised);
  void runHandler(const Handler& handler);

  Handler armed_;
  bool running_ = false;
  FailureCode last_ = FailureCode::none;
  StepPosition step_;
};

}  // namespace kordu::runtime
