// The full reference's scan: every step that kordu's scan behaviour requires, each at
// its cheapest, and nothing else. Run in the folder that holds "kordu.cfg".
//
// 1. The message directory D from "kordu.cfg"; the checks and the guard of
//    FullReferenceRun.
// 2. The listing command "dir D\*.msg>D\msg.txt" run by `interpreter` with the
//    arguments "/C" and the command (vfork and execve), and waited for.
// 3. The title and scanning lines; "msg.txt" opened, lock-tested, read in one read
//    and deleted.
// 4. Per listing line that names a message number: the message opened (for
//    writing, or for reading when it is read-only), one lock test, one pread of the
//    header; for a request the screen lines, and then either the marker written
//    back and the name appended to "marked.dat" (opened and closed for that one
//    name), or the marked request deleted. See full_reference_scan.cpp.
// 5. The summary line; the screen lines written out in few writes.
#pragma once

#include <string>

#include "reference_files.h"

namespace kordu::bench {

// Throws UnsupportedInput for a run it does not model, std::system_error on an
// unexpected host failure.
// Under LockRule::held each opening that kordu locks holds its lock until its close.
void fullReferenceScan(const std::string& interpreter, LockRule lockRule);

}  // namespace kordu::bench
