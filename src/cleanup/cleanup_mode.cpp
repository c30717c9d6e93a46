#include "cleanup/cleanup_mode.h"

#include "cleanup/cleanup_failure_path.h"
#include "cleanup/listed_message.h"
#include "common/configuration.h"
#include "common/title_line.h"
#include "formats/processed_list.h"
#include "runtime/channels/channels.h"
#include "runtime/run/failure_trap.h"
#include "runtime/screen/console.h"

namespace kordu::cleanup {
namespace {

using runtime::markStep;
using runtime::ReportLine;
namespace colour = runtime::colour;

constexpr int kChannel = formats::kListReadChannel;
constexpr int kBannerRow = 2;
constexpr int kFirstKillRow = 4;

constexpr std::string_view kBanner =
    "              ********* Cleaning Processed Areafix Messages *********        ";
static_assert(kBanner.size() == 77);

runtime::Text listedPath(const CleanupRun& run) {
  return runtime::joinTexts({run.MessageDirectory, "\\", run.ListLine});
}

void showScreen() {
  markStep(ReportLine::line55);
  runtime::clearScreen();
  common::showTitle();
  runtime::setColour(colour::lightRed, colour::black);
  runtime::locate(kBannerRow, 1);
  runtime::printLine(kBanner);
  runtime::setColour(colour::lightGreen, colour::black);
  runtime::locate(kFirstKillRow, 1);
}

bool listHasMore() {
  markStep(ReportLine::line55);
  return !runtime::atEnd(kChannel);
}

// A message that is gone or now holds another message is not counted and
// gets no "Killed " line; the clean-up goes on with the next line.
void killListedMessage(CleanupRun& run) {
  markStep(ReportLine::line58);
  run.ListLine = runtime::readLine(kChannel);
  markStep(ReportLine::line58);
  runtime::printLine(runtime::joinText("Killing ", listedPath(run)));
  markStep(ReportLine::line58);
  if (!deleteListedMessage(run.MessageDirectory, run.ListLine)) return;
  run.KilledCount += 1;
  markStep(ReportLine::line58);
  runtime::printLine(runtime::joinText("Killed ", listedPath(run)));
}

void cleanUp(CleanupRun& run) {
  showScreen();
  markStep(ReportLine::line55);
  runtime::openInput(formats::processedListPath(run.MessageDirectory), kChannel);
  while (listHasMore())
    killListedMessage(run);
  markStep(ReportLine::line58);
  runtime::printLine(runtime::joinTexts(
      {"Killed ", runtime::numberText(run.KilledCount), " Processed Areafix Messages"}));
  markStep(ReportLine::line58);
  runtime::closeChannel(kChannel);
  markStep(ReportLine::line58);
  runtime::killFiles(formats::processedListPath(run.MessageDirectory));
  runtime::endRun();
}

}  // namespace

void runCleanup(CleanupRun& run) {
  markStep(ReportLine::line55);
  run.MessageDirectory = common::readMessageDirectory();
  run.KilledCount = 0;
  runtime::armTrap([&run] { cleanupFailurePath(run); });
  runtime::runTrapped([&run] { cleanUp(run); });
  runtime::endRun();
}

}  // namespace kordu::cleanup
