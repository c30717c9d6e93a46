// The advisory locks on the files that the program holds open.
//
// Files are opened in DOS's compatibility sharing mode: another program that
// holds a conflicting lock shows as a sharing violation, and the program's
// own lock, held while the file is open, shows it to others. The locks are
// open-file-description locks over the whole file: a read lock for reading, a
// write lock for writing. Such locks belong to a handle rather than to the
// process, so two handles of the program itself would conflict; a file that
// the program holds open already is therefore not locked again when the
// locks conflict, and when the handle holding the lock closes, the lock
// passes to another handle of ours.
//
// Which file a handle stands for (its device and inode) is learned from the
// host only when an opening's lock conflicts, or when the layer asks whether
// a handle of ours holds a file; the opening that meets a conflict learns
// the file of every handle of ours, so a handle that waits for a lock always
// finds the one that holds it.
#pragma once

#include <sys/stat.h>

#include <string>
#include <vector>

#include "runtime/host/host_files.h"

namespace kordu::runtime {

// What an opening asks of the file, and so the lock it takes on it.
enum class Access { read, write, readWrite };

// Whether another program holds a lock on the file open as `handle`, so
// that deleting it would pull it away from under that program. A file system
// without such locks has none.
bool lockedByAnotherProgram(int handle);

// The kind of the lock that stands in the way of a write lock on the file
// open as `handle`: F_WRLCK, F_RDLCK, or F_UNLCK for none (also on a file
// system without such locks).
short lockInTheWay(int handle);

class OpenFileLocks {
 public:
  // Takes the lock for `handle`, just opened; `facts` describes its file
  // when the opening looked at it, else it is null. False when another
  // program holds a conflicting lock. A file system without such locks is
  // used without them.
  bool admit(int handle, Access access, const struct stat* facts);

  // Whether `handle` holds a write lock of its own: no other program then
  // holds any lock on the file.
  bool holdsWriteLock(int handle) const;

  // Whether a handle of ours has the file that `facts` describe open.
  bool holdsFile(const struct stat& facts);

  // Forgets `handle`, just closed; its lock passes to another handle of ours
  // on the same file. A handle whose file was never learned has no handle of
  // ours waiting for its lock, and the handle opened last is the one most
  // often closed: such a handle goes at once.
  void release(int handle) {
    if (!held_.empty() && held_.back().handle == handle && !held_.back().identityKnown) {
      held_.pop_back();
      return;
    }
    releaseHeld(handle);
  }

 private:
  struct Held {
    int handle;
    Access access;
    bool locked;
    bool identityKnown;
    dev_t device;
    ino_t inode;
  };
  void releaseHeld(int handle);
  bool knowIdentity(Held& held);
  bool heldByUs(Held& opening);
  std::vector<Held> held_;
};

}  // namespace kordu::runtime
