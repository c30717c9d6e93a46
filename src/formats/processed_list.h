// The processed list "marked.dat" in the message directory: one message file
// name per CR LF line, in the order the requests were marked. It is the only
// thing a scan hands on to a later clean-up.
#pragma once

#include "runtime/base/text.h"

namespace kordu::formats {

inline constexpr int kListAppendChannel = 4;
inline constexpr int kListReadChannel = 5;

// message directory + "\marked.dat"
runtime::Text processedListPath(const runtime::Text& messageDirectory);

// Adds one name: opened, written and closed again at once, so that the list
// on disk holds every name added so far.
void addProcessedName(const runtime::Text& messageDirectory, const runtime::Text& messageFileName);

}  // namespace kordu::formats
