#include "scan/scan_mode.h"

#include "app/configuration.h"
#include "runtime/failure_trap.h"

namespace kordu::scan {

using runtime::ReportLine;
using runtime::markStep;

void runScan(ScanRun& run) {
  markStep(ReportLine::none);
  run.MessageDirectory = app::readMessageDirectory();
  runtime::endRun();
}

}  // namespace kordu::scan
