// The DOS error that a host errno value stands for.
#pragma once

#include "runtime/host/host_files.h"

namespace kordu::runtime {

// Which part of a name a failing host call was looking up: a missing entry
// is "file not found" when it is the last component and "path not found"
// when it is a folder on the way.
enum class NamePart { lastComponent, folderOnTheWay };

// The one table from errno to DosError. No space left maps to
// cannotMakeDirectoryEntry (what creating a file meets); writes turn it into a
// short write before they get here.
DosError dosErrorOf(int errnoValue, NamePart part = NamePart::lastComponent);

// The DOS error of `errnoValue` with the errno beside it.
HostStatus hostStatusOf(int errnoValue);

}  // namespace kordu::runtime
