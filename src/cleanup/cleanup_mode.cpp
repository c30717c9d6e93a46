#include "cleanup/cleanup_mode.h"

#include "app/configuration.h"
#include "runtime/failure_trap.h"

namespace kordu::cleanup {

using runtime::ReportLine;
using runtime::markStep;

void runCleanup(CleanupRun& run) {
  markStep(ReportLine::line55);
  run.MessageDirectory = app::readMessageDirectory();
  runtime::endRun();
}

}  // namespace kordu::cleanup
