#include "scan/scan_recovery.h"

#include "runtime/channels/channels.h"
#include "runtime/run/failure_trap.h"
#include "runtime/screen/console.h"
#include "scan/request_check.h"

namespace kordu::scan {

using runtime::markStep;
using runtime::ReportLine;

void scanRecovery() {
  markStep(ReportLine::line55);
  runtime::printLine(" Error opening msg");
  markStep(ReportLine::line55);
  runtime::closeChannel(kMessageChannel);
  markStep(ReportLine::line55);
  runtime::leaveHandler();
}

}  // namespace kordu::scan
