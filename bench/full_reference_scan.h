// The full reference's scan: every step that kordu's scan behaviour requires, each at
// its cheapest, and nothing else. Run in the folder that holds "kordu.cfg".
//
// 1. The message directory D from "kordu.cfg"; the checks and the guard of
//    FullReferenceRun.
// 2. The listing command "dir D\*.msg>D\msg.txt" run by `interpreter` with the
//    arguments "/C" and the command (vfork and execve), and waited for.
// 3. The title and scanning lines; "msg.txt" opened, locked, read in one read and
//    deleted.
// 4. Per listing line that names a message number: the message opened (for
//    writing, or for reading when it is read-only), locked, one pread of the
//    header; for a request the screen lines, and then either the marker written
//    back and the name appended to "marked.dat" (opened, locked and closed for that
//    one name), or the marked request deleted. See full_reference_scan.cpp.
// 5. The summary line; the screen lines written out in few writes.
//
// "Locked" is the opening's lock under the LockRule (reference_files.h): under
// LockRule::held, as kordu locks and as the benchmark judges it, the lock is taken
// and held until the close; under LockRule::tested it is only asked for.
#pragma once

#include <string>

#include "reference_files.h"

namespace kordu::bench {

// Throws UnsupportedInput for a run it does not model, std::system_error on an
// unexpected host failure.
void fullReferenceScan(const std::string& interpreter, LockRule lockRule);

}  // namespace kordu::bench
