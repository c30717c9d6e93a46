#include "runtime/run/failure_trap.h"

#include <new>

namespace kordu::runtime {

void FailureTrap::armTrap(Handler handler) {
  armed_ = std::move(handler);
}

void FailureTrap::leaveHandler() {
  if (!running_) raiseFailure(FailureCode::resumeWithoutError);
  running_ = false;
  last_ = FailureCode::none;
}

Failure FailureTrap::placed(const Failure& raised) {
  last_ = raised.code();
  return Failure(raised.code(), step_);
}

void FailureTrap::receive(const Failure& raised) {
  Failure failure = placed(raised);
  if (!armed_ || running_) throw UnhandledFailure(failure);
  running_ = true;
  // Copy: the handler may arm another one, which replaces this one.
  Handler handler = armed_;
  runHandler(handler);
}

// No failure is handled while a handler runs: one raised inside it is
// unhandled at once.
void FailureTrap::runHandler(const Handler& handler) {
  try {
    handler();
  } catch (const UnhandledFailure&) {
    throw;
  } catch (const Failure& raised) {
    throw UnhandledFailure(placed(raised));
  } catch (const std::bad_alloc&) {
    throw UnhandledFailure(placed(Failure(FailureCode::outOfMemory)));
  }
}

}  // namespace kordu::runtime
