// The values of one clean-up run.
#pragma once

#include "runtime/base/text.h"

namespace kordu::cleanup {

struct CleanupRun {
  runtime::Text MessageDirectory;
  // The line last read from the processed list; empty until the first.
  runtime::Text ListLine;
  // The message directory and the list line as one name, for the listed
  // message under way; kept for its buffer.
  runtime::Text ListedPath;
  float KilledCount = 0;
};

}  // namespace kordu::cleanup
