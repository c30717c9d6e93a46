// The failure codes that DOS errors become in the channel layer.
#pragma once

#include "runtime/base/failure.h"
#include "runtime/host/host_files.h"

namespace kordu::runtime {

// Disk and device conditions (never a question to the user), sharing and
// lock violations (70) and a lack of memory (7); none for the other errors,
// which each operation judges itself.
FailureCode conditionFailure(DosError error);

// An error met while reading, writing, seeking or closing: the condition's
// code, else 75 "Path/File access error". No space met at closing is 61.
FailureCode transferFailure(DosError error);

// An opening that failed with `error`: 76 for a missing folder, the
// condition's code, 75 for a refusal, and for any other error 53 when
// reading lines (a missing file is never created then), else 75.
FailureCode openingFailure(DosError error, bool forLineInput);

// The creation of a missing file that failed: 67 "Too many files" when the
// folder has no room for the entry, the condition's code, else 75.
FailureCode creationFailure(DosError error);

// A deletion that failed: 75 for a refusal (read-only, a folder), the
// condition's code, else 53.
FailureCode deletionFailure(DosError error);

}  // namespace kordu::runtime
