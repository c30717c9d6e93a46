#include "support/descriptor_count.h"

#include <dirent.h>

namespace kordu::testing {

// The descriptor that reads the folder is counted too, the same in every
// count.
int openDescriptorCount() {
  int count = 0;
  DIR* folder = ::opendir("/proc/self/fd");
  if (folder == nullptr) return -1;
  while (const dirent* entry = ::readdir(folder)) {
    if (entry->d_name[0] != '.') ++count;
  }
  ::closedir(folder);
  return count;
}

}  // namespace kordu::testing
