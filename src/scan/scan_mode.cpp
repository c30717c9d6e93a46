#include "scan/scan_mode.h"

#include "common/channel_numbers.h"
#include "common/configuration.h"
#include "common/failing_step.h"
#include "common/title_line.h"
#include "formats/processed_list.h"
#include "runtime/channels/close_channel.h"
#include "runtime/channels/kill_files.h"
#include "runtime/channels/line_input.h"
#include "runtime/run/folder_lock.h"
#include "runtime/run/run_command.h"
#include "scan/listing_command.h"
#include "scan/process_entry.h"

namespace kordu::scan {
namespace {

using common::kListingChannel;
using common::markStep;
using common::Step;
namespace colour = runtime::colour;

constexpr int kScanningRow = 3;
constexpr int kSummaryRow = 8;

void showScanningLine(runtime::Run& run, const ScanRun& scan) {
  run.screen.setColour(colour::yellow, colour::black);
  run.screen.locate(kScanningRow, 1);
  run.screen.printLine(
      runtime::joinTexts({"Scanning ", scan.MessageDirectory, "  For New Areafix Request...."}));
}

// Has the interpreter write the listing "msg.txt" into the message directory.
void runListingCommand(runtime::Run& run, const ScanRun& scan) {
  markStep(run, Step::scanCheckFolderName);
  checkListingFileName(run.names, scan.MessageDirectory);
  markStep(run, Step::scanBuildListingCommand);
  runtime::Text command = listingCommand(scan.MessageDirectory);
  // A listing that the interpreter cannot write must not leave an old one
  // in its place to be scanned, whatever stands under its name; a folder
  // refused above changes nothing.
  markStep(run, Step::scanDeleteOldListing);
  runtime::removeEverythingNamed(run.channels, scan.ListingPath);
  markStep(run, Step::scanRunListingCommand);
  runtime::runCommand(run, command);
}

// Reads the next listing line into its entry; false at the end. Past entry
// 1000 the entries are used again from 1, so every line is processed. The
// line is read into `line` and handed to its entry, whose earlier buffer
// serves the next line: processEntry() hands a line's buffer back when its
// entry becomes a message file name.
bool readListingLine(runtime::Run& run, ScanRun& scan, runtime::Text& line) {
  markStep(run, Step::scanTestListingEnd);
  if (runtime::atEnd(run.channels, kListingChannel)) return false;
  if (scan.EntryIndex > kEntryCount) scan.EntryIndex = 1;
  markStep(run, Step::scanReadListingLine);
  runtime::readLine(run.channels, kListingChannel, line);
  scan.currentEntry().swap(line);
  return true;
}

void showSummary(runtime::Run& run, const ScanRun& scan) {
  if (scan.UpdatedCount <= 0) return;
  markStep(run, Step::scanShowSummary);
  run.screen.locate(kSummaryRow, 1);
  run.screen.printLine(
      runtime::joinTexts({runtime::numberText(scan.UpdatedCount),
                          "  Areafix messages updated and ready to be scanned by Areafix "}));
}

}  // namespace

// The whole scan runs under the run's lock on the message folder, taken as
// soon as the folder is known. Once the first entry has armed the scan
// recovery, it receives the failures of the driver's own steps too. Each of
// those steps is tried once: a failing end test or read ends the listing
// loop, and a failing closing step is followed by the next one.
void runScan(runtime::Run& run, ScanRun& scan) {
  markStep(run, Step::scanReadConfiguration);
  scan.MessageDirectory = common::readMessageDirectory(run);
  markStep(run, Step::scanLockFolder);
  scan.ListingPath = listingFilePath(scan.MessageDirectory);
  scan.ProcessedListPath = formats::processedListPath(scan.MessageDirectory);
  scan.MessageFolder = run.names.folderOf(runtime::joinTexts({scan.MessageDirectory, "\\"}));
  runtime::lockFolderOf(run, scan.ProcessedListPath);
  markStep(run, Step::scanClearScreen);
  run.screen.clearScreen();
  runListingCommand(run, scan);
  markStep(run, Step::scanShowScreen);
  run.screen.clearScreen();
  common::showTitle(run.screen);
  showScanningLine(run, scan);
  markStep(run, Step::scanOpenListing);
  runtime::openInput(run.channels, scan.ListingPath, kListingChannel);

  scan.EntryIndex = 1;
  runtime::Text line;
  bool more = true;
  while (more) {
    more = false;
    run.trap.runTrapped([&] { more = readListingLine(run, scan, line); });
    if (!more) break;
    run.trap.runTrapped([&] { processEntry(run, scan, line); });
    scan.EntryIndex += 1;
  }

  run.trap.runTrapped([&] {
    markStep(run, Step::scanCloseListing);
    runtime::closeChannel(run.channels, kListingChannel);
  });
  run.trap.runTrapped([&] {
    markStep(run, Step::scanDeleteListing);
    runtime::killFiles(run.channels, scan.ListingPath);
  });
  run.trap.runTrapped([&] { showSummary(run, scan); });
  run.trap.runTrapped([&] {
    markStep(run, Step::scanResetColour);
    run.screen.setColour(colour::lightGrey, colour::black);
  });
  runtime::endRun(run);
}

}  // namespace kordu::scan
