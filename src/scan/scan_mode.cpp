#include "scan/scan_mode.h"

#include "common/configuration.h"
#include "common/title_line.h"
#include "runtime/channels/channels.h"
#include "runtime/run/failure_trap.h"
#include "runtime/run/run_command.h"
#include "runtime/screen/console.h"
#include "scan/listing_command.h"
#include "scan/process_entry.h"

namespace kordu::scan {
namespace {

using runtime::markStep;
using runtime::ReportLine;
namespace colour = runtime::colour;

constexpr int kListingChannel = 1;
constexpr int kScanningRow = 3;
constexpr int kSummaryRow = 8;

void showScanningLine(const ScanRun& run) {
  runtime::setColour(colour::yellow, colour::black);
  runtime::locate(kScanningRow, 1);
  runtime::printLine(
      runtime::joinTexts({"Scanning ", run.MessageDirectory, "  For New Areafix Request...."}));
}

// Reads the next listing line into its entry; false at the end. Past entry
// 1000 the entries are used again from 1, so every line is processed.
bool readListingLine(ScanRun& run) {
  markStep(ReportLine::none);
  if (runtime::atEnd(kListingChannel)) return false;
  if (run.EntryIndex > kEntryCount) run.EntryIndex = 1;
  markStep(ReportLine::none);
  run.EntryTable[runtime::roundToIndex(run.EntryIndex)] = runtime::readLine(kListingChannel);
  return true;
}

void showSummary(const ScanRun& run) {
  if (run.UpdatedCount <= 0) return;
  markStep(ReportLine::none);
  runtime::locate(kSummaryRow, 1);
  runtime::printLine(
      runtime::joinTexts({runtime::numberText(run.UpdatedCount),
                          "  Areafix messages updated and ready to be scanned by Areafix "}));
}

// Once the first entry has armed the scan recovery, it receives the failures
// of the driver's own steps too. Each of those steps is tried once: a failing
// end test or read ends the listing loop, and a failing closing step is
// followed by the next one.
void driverStep(const std::function<void()>& step) {
  runtime::runTrapped(step);
}

}  // namespace

void runScan(ScanRun& run) {
  markStep(ReportLine::none);
  run.MessageDirectory = common::readMessageDirectory();
  markStep(ReportLine::none);
  runtime::clearScreen();
  markStep(ReportLine::none);
  runtime::killFilesIfPresent(listingFilePath(run.MessageDirectory));
  markStep(ReportLine::none);
  runtime::runCommand(listingCommand(run.MessageDirectory));
  markStep(ReportLine::none);
  runtime::clearScreen();
  common::showTitle();
  showScanningLine(run);
  markStep(ReportLine::none);
  runtime::openInput(listingFilePath(run.MessageDirectory), kListingChannel);

  run.EntryIndex = 1;
  bool more = true;
  while (more) {
    more = false;
    driverStep([&] { more = readListingLine(run); });
    if (!more) break;
    runtime::runTrapped([&] { processEntry(run); });
    run.EntryIndex += 1;
  }

  driverStep([] {
    markStep(ReportLine::none);
    runtime::closeChannel(kListingChannel);
  });
  driverStep([&] {
    markStep(ReportLine::none);
    runtime::killFiles(listingFilePath(run.MessageDirectory));
  });
  driverStep([&] { showSummary(run); });
  driverStep([] {
    markStep(ReportLine::none);
    runtime::setColour(colour::lightGrey, colour::black);
  });
  runtime::endRun();
}

}  // namespace kordu::scan
