// A child process that holds a classic fcntl lock on a file, as another
// program of the mail system would, until the object goes.
#pragma once

#include <sys/types.h>

#include <filesystem>

namespace kordu::testing {

class LockingChild {
 public:
  // lockType: F_RDLCK or F_WRLCK, over the whole file.
  LockingChild(const std::filesystem::path& file, short lockType);
  ~LockingChild();
  LockingChild(const LockingChild&) = delete;
  LockingChild& operator=(const LockingChild&) = delete;

  // Whether the child holds the lock.
  bool locked() const { return locked_; }

 private:
  pid_t pid_ = -1;
  int releaseHandle_ = -1;
  bool locked_ = false;
};

// Whether another process could take a write lock (a classic fcntl lock) on
// the file now, as another program of the mail system would.
bool anotherProcessCanLock(const std::filesystem::path& file);

}  // namespace kordu::testing
