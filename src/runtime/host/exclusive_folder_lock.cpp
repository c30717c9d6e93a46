#include "runtime/host/exclusive_folder_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <thread>

#include "runtime/host/errno_to_dos_error.h"

namespace kordu::runtime {
namespace {

using Clock = std::chrono::steady_clock;

// 0 once the lock is held, else the errno.
int tryExclusiveLock(int handle) {
  int locked;
  do {
    locked = ::flock(handle, LOCK_EX | LOCK_NB);
  } while (locked != 0 && errno == EINTR);
  return locked == 0 ? 0 : errno;
}

}  // namespace

// Asked without blocking and with sleeps between, rather than in one
// blocking flock() under a timer, so that no signal handler or timer of the
// program's own is needed to give up.
HostFolderLock lockFolderExclusively(int atFolder, const char* name,
                                     std::chrono::milliseconds patience) {
  int handle;
  do {
    handle = ::openat(atFolder, name, O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOCTTY);
  } while (handle < 0 && errno == EINTR);
  if (handle < 0) return {dosErrorOf(errno, NamePart::folderOnTheWay), -1};
  Clock::time_point deadline = Clock::now() + patience;
  for (;;) {
    int refused = tryExclusiveLock(handle);
    if (refused == 0) return {DosError::none, handle};
    Clock::time_point now = Clock::now();
    if (refused != EWOULDBLOCK || now >= deadline) {
      ::close(handle);
      return {refused == EWOULDBLOCK ? DosError::sharingViolation : DosError::accessDenied, -1};
    }
    std::this_thread::sleep_for(std::min<Clock::duration>(kFolderLockPollInterval, deadline - now));
  }
}

}  // namespace kordu::runtime
