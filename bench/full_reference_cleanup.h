// The full reference's clean-up ("kordu KILL"): every step that kordu's clean-up
// behaviour requires, each at its cheapest, and nothing else. Run in the folder that
// holds "kordu.cfg".
//
// 1. The message directory from "kordu.cfg"; the checks and the guard of
//    FullReferenceRun; the title and banner lines.
// 2. "marked.dat" opened, lock-tested and read whole. A missing list ends the run.
// 3. Per list line its "Killing " line; the named file opened for reading, one lock
//    test, one pread of the header; a processed request (addressee beginning with
//    AREAFIX, byte 186 02h) fstat-ed for the read-only rule, deleted through the
//    folder, and its "Killed " line. A file that is gone or is no processed request
//    is passed over. A line that leaves the folder, or a read-only request, takes
//    kordu's failure path: its two lines, the list deleted, the run ended.
// 4. The total line, the list deleted, the screen lines written out in few writes.
#pragma once

namespace kordu::bench {

// Throws UnsupportedInput for a run or a list line it does not model (wildcards, a
// name that is no plain 8.3 name, the list's own name), std::system_error on an
// unexpected host failure.
void fullReferenceCleanup();

}  // namespace kordu::bench
