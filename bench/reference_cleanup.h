// The clean-up's file work ("kordu KILL") done with the fewest system calls that its
// outcome allows.
//
// "marked.dat" is read whole. Per listed name: one open for reading, one read of the
// header, one fstat (the read-only rule needs the mode: unlink alone would not refuse
// a read-only file to root), one close, and the unlink when the header shows a
// processed request. Names that are found neither as spelled nor upper-cased are
// looked up together in one further read of the directory at the end, instead of one
// read per name; a name found nowhere is passed over, as kordu passes over a message
// that is gone. Then the list is deleted.
//
// A line that holds "\", "/" or ":", a line naming the list itself and a read-only
// processed request end the deletions early and delete the list, as kordu's failure
// path does.
#pragma once

#include <string>

namespace kordu::bench {

// Works on the host folder `messageDirectory`. Throws UnsupportedInput for a list
// line it does not model (wildcards, blanks, an empty line, other characters than
// letters, digits, "." "_" "-"), std::system_error on an unexpected host failure.
void referenceCleanup(const std::string& messageDirectory);

}  // namespace kordu::bench
