#include "scan/process_entry.h"

#include "common/failing_step.h"
#include "scan/listing_filter.h"
#include "scan/request_check.h"
#include "scan/scan_recovery.h"

namespace kordu::scan {

void processEntry(runtime::Run& run, ScanRun& scan, runtime::Text& spareLine) {
  common::markStep(run, common::Step::entryFilterLine);
  // The first entry arms the scan recovery for the rest of the run; nothing
  // arms another handler, so arming it again for each entry would change
  // nothing.
  if (!scan.RecoveryArmed) {
    run.trap.armTrap([&run] { scanRecovery(run); });
    scan.RecoveryArmed = true;
  }
  runtime::Text& entry = scan.currentEntry();
  std::optional<runtime::Text> messageFileName = messageFileNameOf(entry);
  if (!messageFileName) return;
  entry.swap(spareLine);
  entry = *messageFileName;
  checkRequest(run, scan, entry);
}

}  // namespace kordu::scan
