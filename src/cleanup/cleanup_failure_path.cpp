#include "cleanup/cleanup_failure_path.h"

#include "formats/processed_list.h"
#include "runtime/channels/channels.h"
#include "runtime/run/failure_trap.h"
#include "runtime/screen/console.h"

namespace kordu::cleanup {

using runtime::markStep;
using runtime::ReportLine;
namespace colour = runtime::colour;

void cleanupFailurePath(const CleanupRun& run) {
  markStep(ReportLine::line89);
  if (runtime::lastFailure() == runtime::FailureCode::fileNotFound) runtime::endRun();
  markStep(ReportLine::line89);
  runtime::setColour(colour::lightRed, colour::black);
  runtime::printLine(
      runtime::joinTexts({"ERROR DELETING MESSAGES ==> ", run.ListLine, " MAY NOT EXIST !!"}));
  markStep(ReportLine::line89);
  runtime::setColour(colour::lightRed, colour::black);
  runtime::printLine("REBUILDING DATA FILE....... PLEASE RUN KORDU KILL AGAIN");
  markStep(ReportLine::line89);
  runtime::closeChannel(formats::kListReadChannel);
  markStep(ReportLine::line89);
  runtime::killFiles(runtime::joinText(run.MessageDirectory, "\\MARKED.DAT"));
  runtime::endRun();
}

}  // namespace kordu::cleanup
