// The request check of one message: whether it is a request to AREAFIX, and
// marking it or deleting it.
#pragma once

#include "runtime/run/run.h"
#include "scan/scan_run.h"

namespace kordu::scan {

// Opens the message `messageFileName` in the message directory, and for a
// request to AREAFIX shows it on rows 5 and 7: a new one gets the processed
// marker, is counted and added to the processed list; one that carries the
// marker already is deleted. A name that this run has marked already is
// passed over. `messageFileName` lies in a buffer of `scan` that the check
// leaves alone (the current entry).
void checkRequest(runtime::Run& run, ScanRun& scan, const runtime::Text& messageFileName);

}  // namespace kordu::scan
