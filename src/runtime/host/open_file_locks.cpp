#include "runtime/host/open_file_locks.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace kordu::runtime {
namespace {

enum class LockResult { locked, conflict, unsupported };

inline LockResult lockWholeFile(int handle, Access access) {
  struct flock lock {};
  lock.l_type = access == Access::read ? F_RDLCK : F_WRLCK;
  lock.l_whence = SEEK_SET;
  if (::fcntl(handle, F_OFD_SETLK, &lock) == 0) return LockResult::locked;
  return errno == EAGAIN || errno == EACCES ? LockResult::conflict : LockResult::unsupported;
}

bool sameFile(const auto& a, const auto& b) {
  return a.device == b.device && a.inode == b.inode;
}

}  // namespace

// The program deletes only files it holds no channel on, so any lock seen
// here is another program's.
bool lockedByAnotherProgram(int handle) {
  return lockInTheWay(handle) != F_UNLCK;
}

short lockInTheWay(int handle) {
  struct flock lock {};
  lock.l_type = F_WRLCK;
  lock.l_whence = SEEK_SET;
  return ::fcntl(handle, F_OFD_GETLK, &lock) == 0 ? lock.l_type : static_cast<short>(F_UNLCK);
}

bool OpenFileLocks::admit(int handle, Access access, const struct stat* facts) {
  LockResult result = lockWholeFile(handle, access);
  Held held{handle,
            access,
            result == LockResult::locked,
            facts != nullptr,
            facts ? facts->st_dev : 0,
            facts ? facts->st_ino : 0};
  if (result == LockResult::conflict && !heldByUs(held)) return false;
  held_.push_back(held);
  return true;
}

bool OpenFileLocks::knowIdentity(Held& held) {
  if (held.identityKnown) return true;
  struct stat facts;
  if (::fstat(held.handle, &facts) != 0) return false;
  held.identityKnown = true;
  held.device = facts.st_dev;
  held.inode = facts.st_ino;
  return true;
}

// Every handle of ours learns its identity here, so that a handle kept
// without a lock always finds the one that holds it (release()).
bool OpenFileLocks::heldByUs(Held& opening) {
  if (!knowIdentity(opening)) return false;
  bool ours = false;
  for (Held& other : held_)
    ours = (knowIdentity(other) && sameFile(other, opening)) || ours;
  return ours;
}

bool OpenFileLocks::holdsFile(const struct stat& facts) {
  const Held file{-1, Access::read, false, true, facts.st_dev, facts.st_ino};
  return std::any_of(held_.begin(), held_.end(),
                     [&](Held& held) { return knowIdentity(held) && sameFile(held, file); });
}

bool OpenFileLocks::holdsWriteLock(int handle) const {
  return std::any_of(held_.begin(), held_.end(), [&](const Held& held) {
    return held.handle == handle && held.locked && held.access != Access::read;
  });
}

// A handle whose file was never learned shares that file with no handle
// that waits for a lock: that one would have learned the files of every
// handle (heldByUs()). The handle closed is most often one opened lately, so
// the search starts at the end.
void OpenFileLocks::releaseHeld(int handle) {
  auto closing = std::find_if(held_.rbegin(), held_.rend(),
                              [&](const Held& held) { return held.handle == handle; });
  if (closing == held_.rend()) return;
  Held gone = *closing;
  held_.erase(std::next(closing).base());
  if (!gone.locked || !gone.identityKnown) return;
  for (Held& other : held_) {
    if (!other.locked && other.identityKnown && sameFile(other, gone)) {
      other.locked = lockWholeFile(other.handle, other.access) == LockResult::locked;
      return;
    }
  }
}

}  // namespace kordu::runtime
