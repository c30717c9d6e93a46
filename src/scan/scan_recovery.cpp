#include "scan/scan_recovery.h"

#include "common/channel_numbers.h"
#include "common/failing_step.h"
#include "runtime/channels/close_channel.h"

namespace kordu::scan {

using common::markStep;
using common::Step;

void scanRecovery(runtime::Run& run) {
  markStep(run, Step::recoveryShowError);
  run.screen.printLine(" Error opening msg");
  markStep(run, Step::recoveryCloseMessage);
  runtime::closeChannel(run.channels, common::kMessageChannel);
  markStep(run, Step::recoveryLeave);
  run.trap.leaveHandler();
}

}  // namespace kordu::scan
