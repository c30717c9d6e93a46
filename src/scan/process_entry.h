// The work on one listing line.
#pragma once

#include "runtime/run/run.h"
#include "scan/scan_run.h"

namespace kordu::scan {

// Arms the scan recovery, then takes the current entry when it names a
// numbered message, replaces it with the message file name and checks that
// message by that name. Leaves the listing channel untouched and the colour
// yellow on black. An entry that becomes a name hands its line's buffer to
// `spareLine`, which the next listing line is read into.
void processEntry(runtime::Run& run, ScanRun& scan, runtime::Text& spareLine);

}  // namespace kordu::scan
