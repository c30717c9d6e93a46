#include "runtime/channels/file_start.h"

#include <algorithm>

#include "runtime/channels/dos_error_to_failure.h"

namespace kordu::runtime {
namespace {

// Fills `bytes` from the start of the file open as `handle`, up to its size;
// false when reading fails.
bool readStart(HostFiles& host, int handle, Text& bytes) {
  std::size_t filled = 0;
  while (filled < bytes.size()) {
    HostTransfer read = host.read(handle, std::span(bytes).subspan(filled));
    if (read.error != DosError::none) return false;
    if (read.count == 0) break;
    filled += read.count;
  }
  bytes.resize(filled);
  return true;
}

}  // namespace

FileStart::~FileStart() {
  close();
}

// Goes to the host layer directly: no channel is taken, nothing is created,
// and a refusal is an answer here, not a failure.
void FileStart::read(const DosFolder& folder, std::string_view name, std::size_t byteCount) {
  close();
  readable_ = false;
  missing_ = false;
  if (folder.pathOf(name, path_) != FailureCode::none || path_.hasWildcards) return;
  HostOpen opened = host_.open(path_, Opening::toDelete);
  missing_ = opened.error == DosError::fileNotFound || opened.error == DosError::pathNotFound;
  if (opened.error != DosError::none) return;
  handle_ = opened.handle;
  bytes_.resize(std::min(byteCount, kMaxTextLength));
  readable_ = readStart(host_, handle_, bytes_);
  // A file that cannot be read is let go: the deletion by name that follows
  // must not find the program holding it open itself.
  if (!readable_) close();
}

// The opening resolved the name case-insensitively, so the canonical text of
// the file found is that of the name read.
bool FileStart::deleteFile(const ChannelTable& channels) {
  if (channels.isOpenOnAnyChannel(path_.canonical)) raiseFailure(FailureCode::fileAlreadyOpen);
  DosError removed = host_.remove(path_, theOpenFile(handle_));
  close();
  if (removed == DosError::fileNotFound) return false;
  if (removed != DosError::none) raiseFailure(deletionFailure(removed));
  return true;
}

void FileStart::close() {
  if (handle_ >= 0) host_.close(handle_);
  handle_ = -1;
}

}  // namespace kordu::runtime
