#include "cleanup/cleanup_mode.h"

#include "cleanup/cleanup_failure_path.h"
#include "cleanup/listed_message.h"
#include "common/channel_numbers.h"
#include "common/configuration.h"
#include "common/failing_step.h"
#include "common/title_line.h"
#include "formats/processed_list.h"
#include "runtime/channels/close_channel.h"
#include "runtime/channels/kill_files.h"
#include "runtime/channels/line_input.h"
#include "runtime/run/folder_lock.h"

namespace kordu::cleanup {
namespace {

using common::markStep;
using common::Step;
namespace colour = runtime::colour;

constexpr int kChannel = common::kListReadChannel;
constexpr int kBannerRow = 2;
constexpr int kFirstKillRow = 4;

constexpr std::string_view kBanner =
    "              ********* Cleaning Processed Areafix Messages *********        ";
static_assert(kBanner.size() == 77);

// "Killing " or "Killed " + message directory + "\\" + the list line, printed
// as one line without a text of its own (the same 5 when it is too long).
void showListedPath(runtime::Run& run, std::string_view lead, const CleanupRun& cleanup) {
  run.screen.printLine({lead, cleanup.MessageDirectory, "\\", cleanup.ListLine});
}

void showScreen(runtime::Run& run) {
  markStep(run, Step::cleanupShowScreen);
  run.screen.clearScreen();
  common::showTitle(run.screen);
  run.screen.setColour(colour::lightRed, colour::black);
  run.screen.locate(kBannerRow, 1);
  run.screen.printLine(kBanner);
  run.screen.setColour(colour::lightGreen, colour::black);
  run.screen.locate(kFirstKillRow, 1);
}

bool listHasMore(runtime::Run& run) {
  markStep(run, Step::cleanupTestListEnd);
  return !runtime::atEnd(run.channels, kChannel);
}

// A message that is gone or now holds another message is not counted and
// gets no "Killed " line; the clean-up goes on with the next line.
void killListedMessage(runtime::Run& run, CleanupRun& cleanup, runtime::FileStart& start) {
  markStep(run, Step::cleanupReadListLine);
  cleanup.ListLine = runtime::readLine(run.channels, kChannel);
  markStep(run, Step::cleanupShowKilling);
  showListedPath(run, "Killing ", cleanup);
  markStep(run, Step::cleanupDeleteMessage);
  if (!deleteListedMessage(run.channels, start, cleanup)) return;
  cleanup.KilledCount += 1;
  markStep(run, Step::cleanupShowKilled);
  showListedPath(run, "Killed ", cleanup);
}

void cleanUp(runtime::Run& run, CleanupRun& cleanup) {
  showScreen(run);
  markStep(run, Step::cleanupOpenList);
  runtime::openInput(run.channels, formats::processedListPath(cleanup.MessageDirectory), kChannel);
  runtime::FileStart start(run.host);
  while (listHasMore(run))
    killListedMessage(run, cleanup, start);
  start.close();
  markStep(run, Step::cleanupShowTotal);
  run.screen.printLine(runtime::joinTexts(
      {"Killed ", runtime::numberText(cleanup.KilledCount), " Processed Areafix Messages"}));
  markStep(run, Step::cleanupCloseList);
  runtime::closeChannel(run.channels, kChannel);
  markStep(run, Step::cleanupDeleteList);
  runtime::killFiles(run.channels, formats::processedListPath(cleanup.MessageDirectory));
  runtime::endRun(run);
}

}  // namespace

// The lock on the message folder is taken before the failure path is armed:
// a run that gives up waiting for it ends with the report and touches nothing.
void runCleanup(runtime::Run& run, CleanupRun& cleanup) {
  markStep(run, Step::cleanupReadConfiguration);
  cleanup.MessageDirectory = common::readMessageDirectory(run);
  markStep(run, Step::cleanupLockFolder);
  cleanup.MessageFolder = run.names.folderOf(runtime::joinTexts({cleanup.MessageDirectory, "\\"}));
  runtime::lockFolderOf(run, formats::processedListPath(cleanup.MessageDirectory));
  cleanup.KilledCount = 0;
  run.trap.armTrap([&run, &cleanup] { cleanupFailurePath(run, cleanup); });
  run.trap.runTrapped([&run, &cleanup] { cleanUp(run, cleanup); });
  runtime::endRun(run);
}

}  // namespace kordu::cleanup
