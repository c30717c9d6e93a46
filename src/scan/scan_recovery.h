// The scan recovery: a message that cannot be opened, read, deleted or
// written back shows one line on the screen, and the scan goes on.
#pragma once

#include "runtime/run/run.h"

namespace kordu::scan {

// The handler that every entry arms: shows " Error opening msg", closes the
// message channel and leaves the handler, whatever the failure was.
void scanRecovery(runtime::Run& run);

}  // namespace kordu::scan
