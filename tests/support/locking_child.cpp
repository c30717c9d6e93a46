#include "support/locking_child.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace kordu::testing {

LockingChild::LockingChild(const std::filesystem::path& file, short lockType) {
  int ready[2];
  int release[2];
  if (::pipe(ready) != 0 || ::pipe(release) != 0) return;
  pid_ = ::fork();
  if (pid_ == 0) {
    // The child must not hold the write end of its own release pipe, or
    // closing it in the parent would never wake the child.
    ::close(release[1]);
    ::close(ready[0]);
    int handle = ::open(file.c_str(), lockType == F_RDLCK ? O_RDONLY : O_RDWR);
    struct flock lock {};
    lock.l_type = lockType;
    lock.l_whence = SEEK_SET;
    char state = handle >= 0 && ::fcntl(handle, F_SETLK, &lock) == 0 ? 'L' : 'F';
    (void)!::write(ready[1], &state, 1);
    char ignored;
    (void)!::read(release[0], &ignored, 1);
    ::_exit(0);
  }
  ::close(ready[1]);
  ::close(release[0]);
  releaseHandle_ = release[1];
  char state = 'F';
  locked_ = ::read(ready[0], &state, 1) == 1 && state == 'L';
  ::close(ready[0]);
}

LockingChild::~LockingChild() {
  if (releaseHandle_ >= 0) ::close(releaseHandle_);
  if (pid_ > 0) ::waitpid(pid_, nullptr, 0);
}

bool anotherProcessCanLock(const std::filesystem::path& file) {
  return LockingChild(file, F_WRLCK).locked();
}

}  // namespace kordu::testing
