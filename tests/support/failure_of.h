// The failure code that a piece of work raises, for tests of what raises.
#pragma once

#include <functional>

#include "runtime/base/failure.h"

namespace kordu::testing {

// The code that `work` raises, none when it raises nothing.
runtime::FailureCode failureOf(const std::function<void()>& work);

}  // namespace kordu::testing
