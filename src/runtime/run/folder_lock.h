// The lock a run holds on its message folder, so that runs on one folder
// (a cron run beside one started by hand, a scan beside a clean-up) take
// turns: each run does all of its work, the interpreter's listing included,
// under it, and ends as if it had run alone. The lock is the host layer's
// (HostFiles::lockFolderOf): on the folder itself, never inherited by the
// interpreter, which works under the run's lock without taking it.
#pragma once

#include <chrono>
#include <string_view>

#include "runtime/dos/dos_path.h"
#include "runtime/host/host_files.h"

namespace kordu::runtime {

struct Run;

// How long a run waits for a message folder that another run holds.
inline constexpr std::chrono::seconds kFolderLockPatience{60};

// The run's lock: held from take() until release() or the end of the run.
class FolderLock {
 public:
  explicit FolderLock(HostFiles& host) : host_(host) {}
  ~FolderLock() { release(); }
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;

  // Takes the lock on the folder that holds the last component of `path`,
  // waiting up to kFolderLockPatience while another run holds it; false when
  // it stayed held, and when the folder cannot be locked at all (a file
  // system that gives no locks, an I/O error): a run never goes on without
  // the lock. A folder that does not exist gets no lock, and take() is true:
  // there is nothing in it to keep from another run, and the run's later
  // steps meet the missing folder. A lock taken before is let go first.
  bool take(const DosPath& path);
  // Lets go of the lock, if held; nothing otherwise.
  void release();
  bool held() const { return handle_ >= 0; }

 private:
  HostFiles& host_;
  int handle_ = -1;
};

// Takes the run's lock on the folder that holds `fileName`, a file name of
// the run's own ("netmail\marked.dat"). 70 "Permission denied" when another
// run held the folder all along, or when the folder cannot be locked, before
// anything has been touched. A name that the rules refuse, and a folder that
// is missing, get no lock: the run goes on, and its later steps meet the name
// or the folder as they would without the lock.
void lockFolderOf(Run& run, std::string_view fileName);

}  // namespace kordu::runtime
