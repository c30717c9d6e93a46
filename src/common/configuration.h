// The configuration file "kordu.cfg" in the current directory: its first line
// is the message directory.
#pragma once

#include "runtime/base/text.h"
#include "runtime/run/run.h"

namespace kordu::common {

inline constexpr const char* kConfigurationFile = "kordu.cfg";

// The first line of "kordu.cfg" exactly as read, through channel 1. 53 when
// the file is missing, 62 when it holds no data.
runtime::Text readMessageDirectory(runtime::Run& run);

}  // namespace kordu::common
