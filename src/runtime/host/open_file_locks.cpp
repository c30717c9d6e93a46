#include "runtime/host/open_file_locks.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace kordu::runtime {
namespace {

enum class LockResult { locked, conflict, unsupported };

LockResult lockWholeFile(int handle, Access access) {
  struct flock lock {};
  lock.l_type = access == Access::read ? F_RDLCK : F_WRLCK;
  lock.l_whence = SEEK_SET;
  if (::fcntl(handle, F_OFD_SETLK, &lock) == 0) return LockResult::locked;
  return errno == EAGAIN || errno == EACCES ? LockResult::conflict : LockResult::unsupported;
}

}  // namespace

// The program deletes only files it holds no channel on, so any lock seen
// here is another program's.
bool lockedByAnotherProgram(int handle) {
  struct flock lock {};
  lock.l_type = F_WRLCK;
  lock.l_whence = SEEK_SET;
  return ::fcntl(handle, F_OFD_GETLK, &lock) == 0 && lock.l_type != F_UNLCK;
}

bool OpenFileLocks::admit(int handle, const struct stat& facts, Access access) {
  Held held{handle, facts.st_dev, facts.st_ino, access, false};
  bool heldAlready = std::any_of(held_.begin(), held_.end(), [&](const Held& other) {
    return other.device == held.device && other.inode == held.inode;
  });
  if (!heldAlready) {
    LockResult result = lockWholeFile(handle, access);
    if (result == LockResult::conflict) return false;
    held.locked = result == LockResult::locked;
  }
  held_.push_back(held);
  return true;
}

void OpenFileLocks::release(int handle) {
  auto closing = std::find_if(held_.begin(), held_.end(),
                              [&](const Held& held) { return held.handle == handle; });
  if (closing == held_.end()) return;
  Held gone = *closing;
  held_.erase(closing);
  if (!gone.locked) return;
  for (Held& other : held_) {
    if (other.device == gone.device && other.inode == gone.inode) {
      other.locked = lockWholeFile(other.handle, other.access) == LockResult::locked;
      return;
    }
  }
}

}  // namespace kordu::runtime
