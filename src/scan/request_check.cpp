#include "scan/request_check.h"

#include <array>

#include "common/channel_numbers.h"
#include "common/failing_step.h"
#include "formats/header_record.h"
#include "formats/processed_list.h"
#include "runtime/channels/close_channel.h"
#include "runtime/channels/kill_files.h"
#include "runtime/channels/record_access.h"
#include "runtime/signals/guarded_signals.h"

namespace kordu::scan {
namespace {

using common::kMessageChannel;
using common::markStep;
using common::Step;
using runtime::Text;
namespace colour = runtime::colour;

constexpr int kSenderRow = 5;
constexpr int kOutcomeRow = 7;
constexpr std::size_t kBlankedColumns = 79;

constexpr std::array<char, kBlankedColumns> kBlanks = [] {
  std::array<char, kBlankedColumns> blanks{};
  blanks.fill(' ');
  return blanks;
}();

void blankRow(runtime::Console& screen, int row) {
  screen.locate(row, 1);
  screen.printLine(std::string_view(kBlanks.data(), kBlanks.size()));
  screen.locate(row, 1);
}

void showRequest(runtime::Console& screen, std::string_view fromName, const Text& toPrefix) {
  blankRow(screen, kSenderRow);
  screen.printLine({"From : ", fromName, "   To: ", toPrefix});
}

void deleteProcessedRequest(runtime::Run& run, const ScanRun& scan, const Text& messageFileName) {
  markStep(run, Step::entryDeleteProcessed);
  blankRow(run.screen, kOutcomeRow);
  run.screen.printLine("This message has already been processed !!");
  runtime::killChannelFile(run.channels, kMessageChannel);
  run.screen.setColour(colour::lightRed, colour::black);
  run.screen.printLine({"Killing ", scan.MessageDirectory, "\\", messageFileName});
  run.screen.setColour(colour::yellow, colour::black);
}

// A failing step of a request is received by the scan recovery, so the
// request check marks its stretch, not each step.

// The marker is written back before the request is counted and listed, so a
// message that could not be marked never reaches the processed list. A
// signal that ends the program is held back from the write-back until the
// list line is written, so that no request is left marked and unlisted: a
// later scan would delete it as processed before the Areafix manager saw it.
void markNewRequest(runtime::Run& run, ScanRun& scan, const formats::HeaderRecord& header,
                    const Text& messageFileName) {
  markStep(run, Step::entryMarkRequest);
  blankRow(run.screen, kOutcomeRow);
  run.screen.printLine({"Resetting the recieved bit in ", messageFileName, " for areafix!!!!"});
  runtime::setField(run.channels, header.AttributeLow,
                    runtime::byteText(formats::kProcessedMarker));
  {
    runtime::GuardedSignalsHeld untilListed;
    runtime::putRecord(run.channels, kMessageChannel, 1);
    scan.MarkedThisRun.insert(messageFileName);
    scan.UpdatedCount += 1;
    formats::addProcessedName(run.channels, common::kListAppendChannel, scan.ProcessedListPath,
                              messageFileName);
  }
  runtime::closeChannel(run.channels, kMessageChannel);
}

}  // namespace

void checkRequest(runtime::Run& run, ScanRun& scan, const Text& messageFileName) {
  // Listed again: this run marked it, and it stays as marked.
  if (scan.MarkedThisRun.contains(messageFileName)) return;
  markStep(run, Step::entryCheckRequest);
  runtime::openRandomInFolder(run.channels, scan.MessageFolder, messageFileName, kMessageChannel,
                              formats::kHeaderRecordLength);
  formats::HeaderRecord header = formats::defineHeaderFields(run.channels, kMessageChannel);
  runtime::getRecord(run.channels, kMessageChannel, 1);

  std::string_view toName = runtime::fieldBytesOf(run.channels, header.ToName);
  if (!formats::isAreafixRequest(toName)) {
    runtime::closeChannel(run.channels, kMessageChannel);
    return;
  }
  showRequest(run.screen, runtime::fieldBytesOf(run.channels, header.FromName),
              formats::addresseePrefix(toName));
  if (formats::carriesProcessedMarker(runtime::fieldBytesOf(run.channels, header.AttributeLow))) {
    deleteProcessedRequest(run, scan, messageFileName);
  } else {
    markNewRequest(run, scan, header, messageFileName);
  }
}

}  // namespace kordu::scan
