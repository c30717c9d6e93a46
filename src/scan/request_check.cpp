#include "scan/request_check.h"

#include "formats/header_record.h"
#include "formats/processed_list.h"
#include "runtime/channels/channels.h"
#include "runtime/run/failure_trap.h"
#include "runtime/screen/console.h"

namespace kordu::scan {
namespace {

using runtime::markStep;
using runtime::ReportLine;
using runtime::Text;
namespace colour = runtime::colour;

constexpr int kSenderRow = 5;
constexpr int kOutcomeRow = 7;
constexpr int kBlankedColumns = 79;

const Text& currentEntry(const ScanRun& run) {
  return run.EntryTable[runtime::roundToIndex(run.EntryIndex)];
}

void blankRow(int row) {
  static const Text kBlanks = runtime::repeatChar(kBlankedColumns, " ");
  runtime::locate(row, 1);
  runtime::printLine(kBlanks);
  runtime::locate(row, 1);
}

void showRequest(const Text& fromName, const Text& toPrefix) {
  blankRow(kSenderRow);
  runtime::printLine(runtime::joinTexts({"From : ", fromName, "   To: ", toPrefix}));
}

void deleteProcessedRequest(const Text& messagePath) {
  markStep(ReportLine::line55);
  blankRow(kOutcomeRow);
  runtime::printLine("This message has already been processed !!");
  runtime::closeChannel(kMessageChannel);
  runtime::killFiles(messagePath);
  runtime::setColour(colour::lightRed, colour::black);
  runtime::printLine(runtime::joinText("Killing ", messagePath));
  runtime::setColour(colour::yellow, colour::black);
}

// A failing step of a request is received by the scan recovery, so the
// request check marks its stretch, not each step.

// The marker is written back before the request is counted and listed, so a
// message that could not be marked never reaches the processed list.
void markNewRequest(ScanRun& run, const formats::HeaderRecord& header) {
  const Text& messageFileName = currentEntry(run);
  markStep(ReportLine::line55);
  blankRow(kOutcomeRow);
  runtime::printLine(
      runtime::joinTexts({"Resetting the recieved bit in ", messageFileName, " for areafix!!!!"}));
  runtime::setField(header.AttributeLow, runtime::byteText(formats::kProcessedMarker));
  runtime::putRecord(kMessageChannel, 1);
  run.MarkedThisRun.insert(messageFileName);
  run.UpdatedCount += 1;
  formats::addProcessedName(run.MessageDirectory, messageFileName);
  runtime::closeChannel(kMessageChannel);
}

}  // namespace

void checkRequest(ScanRun& run) {
  // Listed again: this run marked it, and it stays as marked.
  if (run.MarkedThisRun.contains(currentEntry(run))) return;
  Text messagePath = runtime::joinTexts({run.MessageDirectory, "\\", currentEntry(run)});
  markStep(ReportLine::line55);
  runtime::openRandom(messagePath, kMessageChannel, formats::kHeaderRecordLength);
  formats::HeaderRecord header = formats::defineHeaderFields(kMessageChannel);
  runtime::getRecord(kMessageChannel, 1);

  Text toPrefix = formats::addresseePrefix(runtime::fieldValue(header.ToName));
  if (!formats::isAreafixRequest(toPrefix)) {
    runtime::closeChannel(kMessageChannel);
    return;
  }
  showRequest(runtime::fieldValue(header.FromName), toPrefix);
  if (formats::carriesProcessedMarker(runtime::fieldValue(header.AttributeLow))) {
    deleteProcessedRequest(messagePath);
  } else {
    markNewRequest(run, header);
  }
}

}  // namespace kordu::scan
