#include "runtime/channels/file_start.h"

#include <algorithm>

#include "runtime/channels/dos_error_to_failure.h"
#include "runtime/host/host_files.h"

namespace kordu::runtime {
namespace {

// The bytes at the start of the file open as `handle`; nullopt when
// reading fails.
std::optional<Text> readStart(HostFiles& host, int handle, std::size_t byteCount) {
  Text bytes(std::min(byteCount, kMaxTextLength), '\0');
  std::size_t filled = 0;
  while (filled < bytes.size()) {
    HostTransfer read = host.read(handle, std::span(bytes).subspan(filled));
    if (read.error != DosError::none) return std::nullopt;
    if (read.count == 0) break;
    filled += read.count;
  }
  bytes.resize(filled);
  return bytes;
}

}  // namespace

// Goes to the host layer directly: no channel is taken, nothing is created,
// and a refusal is an answer here, not a failure.
FileStart::FileStart(Channels& channels, const Text& fileName, std::size_t byteCount)
    : channels_(channels) {
  if (fileName.empty()) return;
  DosPathResult name = channels_.names().check(fileName);
  if (name.refusal != FailureCode::none || name.path.hasWildcards) return;
  HostOpen opened = channels_.host().open(name.path, Access::read);
  missing_ = opened.error == DosError::fileNotFound || opened.error == DosError::pathNotFound;
  if (opened.error != DosError::none) return;
  path_ = std::move(name.path);
  handle_ = opened.handle;
  bytes_ = readStart(channels_.host(), handle_, byteCount);
  // A file that cannot be read is not held: its own lock would stand in the
  // way of a deletion by name.
  if (!bytes_) close();
}

FileStart::~FileStart() {
  close();
}

// The opening resolved the name case-insensitively, so the canonical text of
// the file found is that of the name read.
void FileStart::deleteFile() {
  if (channels_.isOpenOnAnyChannel(path_.canonical)) raiseFailure(FailureCode::fileAlreadyOpen);
  DosError removed = channels_.host().removeOpened(path_, handle_);
  close();
  if (removed != DosError::none) raiseFailure(deletionFailure(removed));
}

void FileStart::close() {
  if (handle_ >= 0) channels_.host().close(handle_);
  handle_ = -1;
}

}  // namespace kordu::runtime
