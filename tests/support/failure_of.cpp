/*
 * Runs the work and turns a raised Failure into its code; other exceptions pass through.
 */
#include "support/failure_of.h"

namespace kordu::testing {

runtime::FailureCode failureOf(const std::function<void()>& work) {
  try {
    work();
  } catch (const runtime::Failure& failure) {
    return failure.code();
  }
  return runtime::FailureCode::none;
}

}  // namespace kordu::testing
