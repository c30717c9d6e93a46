// Scan mode: lists the message directory through the command interpreter,
// marks every new Areafix request, records it in the processed list, and
// deletes the requests that an earlier scan marked.
#pragma once

#include "runtime/run/run.h"
#include "scan/scan_run.h"

namespace kordu::scan {

// Runs the whole scan; ends the run.
[[noreturn]] void runScan(runtime::Run& run, ScanRun& scan);

}  // namespace kordu::scan
