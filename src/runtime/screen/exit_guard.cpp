/*
 * Hands leaveTerminal() to the guarded signals as their way out.
 */
#include "runtime/screen/exit_guard.h"

#include "runtime/screen/terminal_guard.h"
#include "runtime/signals/guarded_signals.h"

namespace kordu::runtime {

void armExitGuard() {
  guardSignals(leaveTerminal);
}

}  // namespace kordu::runtime
