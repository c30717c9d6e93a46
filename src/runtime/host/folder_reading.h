// Reading a host folder entry by entry, with its end told from an error.
#pragma once

#include <dirent.h>

#include <cerrno>

namespace kordu::runtime {

// The next entry of `folder`; nullptr at the folder's end, and also when the
// folder cannot be read further, which `failed` then holds as the errno (an
// I/O error, or EOVERFLOW for an entry that a 32-bit C library cannot hand
// back). A reading that stopped at an error has not seen the whole folder:
// a caller never takes it for the folder's end. readdir() returns null both
// at the end and after an error; only errno, cleared before the call, tells
// the two apart.
inline const dirent* nextEntry(DIR* folder, int& failed) {
  errno = 0;
  const dirent* entry = ::readdir(folder);
  if (entry == nullptr) failed = errno;
  return entry;
}

}  // namespace kordu::runtime
