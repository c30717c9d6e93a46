#include "scan/process_entry.h"

#include "runtime/run/failure_trap.h"
#include "scan/listing_filter.h"
#include "scan/request_check.h"
#include "scan/scan_recovery.h"

namespace kordu::scan {

void processEntry(ScanRun& run) {
  runtime::markStep(runtime::ReportLine::none);
  runtime::armTrap(scanRecovery);
  runtime::Text& entry = run.EntryTable[runtime::roundToIndex(run.EntryIndex)];
  std::optional<runtime::Text> messageFileName = messageFileNameOf(entry);
  if (!messageFileName) return;
  entry = *messageFileName;
  checkRequest(run);
}

}  // namespace kordu::scan
