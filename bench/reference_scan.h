// The scan's file work done with the fewest system calls that its outcome allows.
//
// The listing is one read of the directory with a stat per entry. Then, per message
// in listing order (upper-cased byte order): one open, one read of the header and one
// close; for a new request also the write-back of the header and one write of its
// name to "marked.dat", which stays open for the whole scan; for a request that
// already carries the marker its deletion. A stale "msg.txt" is removed at the end,
// as kordu's own listing file overwrites and then deletes it.
//
// The read-only rule is kordu's: a message without any write permission bit keeps
// its bytes (its write-back is refused, so it is neither listed nor deleted), also
// when the reference runs as root.
#pragma once

#include <string>

namespace kordu::bench {

// Works on the host folder `messageDirectory`; throws std::system_error on a host
// failure that kordu would not meet in the benchmark's directories.
void referenceScan(const std::string& messageDirectory);

}  // namespace kordu::bench
