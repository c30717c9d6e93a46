/*
 * Ends a clean-up that failed: a missing file ends the run without a message, and any other
 * failure is shown before the list is closed and deleted.
 */
#include "cleanup/cleanup_failure_path.h"

#include "common/channel_numbers.h"
#include "common/failing_step.h"
#include "runtime/channels/close_channel.h"
#include "runtime/channels/kill_files.h"

namespace kordu::cleanup {

using common::markStep;
using common::Step;
namespace colour = runtime::colour;

void cleanupFailurePath(runtime::Run& run, const CleanupRun& cleanup) {
  markStep(run, Step::failureTestCode);
  // endRun does not return, so none of the steps below happen for a missing file.
  if (run.trap.lastFailure() == runtime::FailureCode::fileNotFound) runtime::endRun(run);
  markStep(run, Step::failureShowError);
  run.screen.setColour(colour::lightRed, colour::black);
  // ListLine is still empty when the failure came before the first line was read.
  run.screen.printLine(
      runtime::joinTexts({"ERROR DELETING MESSAGES ==> ", cleanup.ListLine, " MAY NOT EXIST !!"}));
  markStep(run, Step::failureShowRebuilding);
  run.screen.setColour(colour::lightRed, colour::black);
  run.screen.printLine("REBUILDING DATA FILE....... PLEASE RUN KORDU KILL AGAIN");
  markStep(run, Step::failureCloseList);
  // The failure may have come from inside the read loop, with the list still open, so it is closed
  // before the deletion.
  runtime::closeChannel(run.channels, common::kListReadChannel);
  markStep(run, Step::failureDeleteList);
  runtime::killFiles(run.channels, runtime::joinText(cleanup.MessageDirectory, "\\MARKED.DAT"));
  runtime::endRun(run);
}

}  // namespace kordu::cleanup
