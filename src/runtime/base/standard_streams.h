// The standard streams of a program whose output may go away while it runs.
// Its work is on its files; what it writes on standard output only shows
// that work, so neither a closed stream nor a reader that has gone may end
// the work half done.
#pragma once

namespace kordu::runtime {

// Opens /dev/null on each of the descriptors 0 to 2 that is closed, so that
// no file the program opens takes a standard stream's number (a closed
// standard output would otherwise get the screen lines written into, say,
// the processed list), and ignores SIGPIPE and SIGXFSZ, so that a write to a
// pipe whose reader has gone fails with EPIPE, and one past a file-size
// limit (ulimit -f) with EFBIG, as on a full disk, instead of ending the
// program half way through its work. Call it first, before anything is
// opened or written.
void guardStandardStreams();

}  // namespace kordu::runtime
