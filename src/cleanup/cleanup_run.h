// The values of one clean-up run.
#pragma once

#include "runtime/base/text.h"

namespace kordu::cleanup {

struct CleanupRun {
  runtime::Text MessageDirectory;
  // The line last read from the processed list; empty until the first.
  runtime::Text ListLine;
  float KilledCount = 0;
};

}  // namespace kordu::cleanup
