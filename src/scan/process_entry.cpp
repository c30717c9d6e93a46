#include "scan/process_entry.h"

#include "common/failing_step.h"
#include "scan/listing_filter.h"
#include "scan/request_check.h"
#include "scan/scan_recovery.h"

namespace kordu::scan {

void processEntry(runtime::Run& run, ScanRun& scan) {
  common::markStep(run, common::Step::entryFilterLine);
  run.trap.armTrap([&run] { scanRecovery(run); });
  runtime::Text& entry = scan.currentEntry();
  std::optional<runtime::Text> messageFileName = messageFileNameOf(entry);
  if (!messageFileName) return;
  entry.swap(scan.SpareLine);
  entry = *messageFileName;
  checkRequest(run, scan, entry);
}

}  // namespace kordu::scan
