#include "runtime/host/folder_reading.h"

#include <cerrno>

namespace kordu::runtime {

// readdir() returns null both at the end and after an error; only errno,
// cleared before the call, tells the two apart.
const dirent* nextEntry(DIR* folder, int& failed) {
  errno = 0;
  const dirent* entry = ::readdir(folder);
  if (entry == nullptr) failed = errno;
  return entry;
}

}  // namespace kordu::runtime
