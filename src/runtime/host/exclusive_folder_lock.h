// An exclusive lock on a whole folder, with which runs on one message folder
// take turns: flock() on a descriptor of the folder itself, so that nothing
// is created in the folder for it, and no file lock of the folder's files
// (open_file_locks.h) meets it.
#pragma once

#include <chrono>

#include "runtime/host/host_files.h"

namespace kordu::runtime {

// How often a lock that another program holds is asked for again.
inline constexpr std::chrono::milliseconds kFolderLockPollInterval{50};

// Opens the folder `name` inside `atFolder` (as the *at() system calls take
// them) for reading, close-on-exec, and takes the exclusive lock on it,
// asking again every kFolderLockPollInterval while another program holds it,
// until `patience` has passed. The handle holds the lock until it is closed.
// sharingViolation when the lock stayed held; the open's error, or
// accessDenied for a file system without such locks, when no lock can be had
// at all.
HostFolderLock lockFolderExclusively(int atFolder, const char* name,
                                     std::chrono::milliseconds patience);

}  // namespace kordu::runtime
