// The values of one clean-up run.
#pragma once

#include "runtime/base/text.h"
#include "runtime/dos/dos_path.h"

namespace kordu::cleanup {

struct CleanupRun {
  runtime::Text MessageDirectory;
  // The line last read from the processed list; empty until the first.
  runtime::Text ListLine;
  // The folder that the listed messages stand in, set once it is known.
  runtime::DosFolder MessageFolder;
  float KilledCount = 0;
};

}  // namespace kordu::cleanup
