/*
 * Keeps at most one folder lock per run as a host handle, negative when none is held, so a
 * repeated release does nothing.
 */
#include "runtime/run/folder_lock.h"

#include "runtime/run/run.h"

namespace kordu::runtime {

bool FolderLock::take(const DosPath& path) {
  release();
  HostFolderLock lock = host_.lockFolderOf(path, kFolderLockPatience);
  // The handle stays at -1 here, so take() succeeds while held() is false.
  if (lock.error == DosError::pathNotFound) return true;
  if (lock.error != DosError::none) return false;
  handle_ = lock.handle;
  return true;
}

void FolderLock::release() {
  if (handle_ < 0) return;
  host_.releaseFolderLock(handle_);
  handle_ = -1;
}

void lockFolderOf(Run& run, std::string_view fileName) {
  DosPathResult name = run.names.check(fileName);
  if (name.refusal != FailureCode::none || name.path.hasWildcards) return;
  if (!run.folderLock.take(name.path)) raiseFailure(FailureCode::permissionDenied);
}

}  // namespace kordu::runtime
