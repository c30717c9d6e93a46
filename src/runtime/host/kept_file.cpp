#include "runtime/host/kept_file.h"

namespace kordu::runtime {

void KeptFile::holdFolder(std::string_view hostFolder, int lockHandle) {
  forget();
  folder_ = hostFolder;
  lockHandle_ = lockHandle;
}

void KeptFile::releaseFolder(int lockHandle) {
  if (lockHandle < 0 || lockHandle != lockHandle_) return;
  forget();
  folder_.clear();
  lockHandle_ = -1;
}

void KeptFile::forget() {
  open_.handle = -1;
  closed_.reset();
}

// The handle that keeps a file writes it itself, and no other handle of
// ours holds that file open: only the file kept at its close can be changed
// from elsewhere.
void KeptFile::noteChanged(std::string_view hostName) {
  if (closed_ && closed_->hostName == hostName) closed_.reset();
}

// Only the run changes a file of the folder it holds while no command runs,
// so the file kept at its close is still the regular file, with the bits
// and the size, that the layer knew.
std::optional<FileFacts> KeptFile::factsAtClose(std::string_view hostFolder,
                                                std::string_view hostName) const {
  if (!closed_ || closed_->hostName != hostName || folder_.empty() || hostFolder != folder_)
    return std::nullopt;
  return closed_->facts;
}

void KeptFile::openedForWriting(int handle, std::string_view hostFolder, std::string_view hostName,
                                bool alone) {
  noteOpened(hostName);
  const bool inFolder = !folder_.empty() && hostFolder == folder_;
  const bool reopened = inFolder && closed_ && closed_->hostName == hostName;
  if (inFolder && alone && open_.handle < 0) {
    open_.handle = handle;
    open_.hostName = hostName;
    if (reopened)
      open_.end = closed_->end;
    else
      open_.end.forget();
  }
  if (reopened) closed_.reset();
}

void KeptFile::noteClosed(int handle, const std::optional<FileFacts>& facts) {
  if (!keeps(handle)) return;
  open_.handle = -1;
  if (!facts) {
    closed_.reset();
    return;
  }
  ClosedKept& closed = closed_ ? *closed_ : closed_.emplace();
  closed.hostName = open_.hostName;
  closed.facts = *facts;
  closed.end = open_.end;
}

}  // namespace kordu::runtime
