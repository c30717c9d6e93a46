// Arming the terminal guard (terminal_guard.h) for every way out of the
// program. The program does it once where it starts, before it makes its
// console; a console by itself arms nothing process-wide.
#pragma once

namespace kordu::runtime {

// From now on the normal exit and the guarded signals put the terminal and
// standard output right; later calls do nothing.
void armExitGuard();

}  // namespace kordu::runtime
