#include <algorithm>

#include "runtime/channels.h"
#include "runtime/dos_path.h"
#include "runtime/host_files.h"

namespace kordu::runtime {

// Goes to the host layer directly: no channel is taken, nothing is created,
// and a refusal is an answer here, not a failure.
std::optional<Text> readFileStart(const Text& fileName, std::size_t byteCount) {
  if (fileName.empty()) return std::nullopt;
  DosPathResult name = checkDosPath(fileName);
  if (name.refusal != FailureCode::none || name.path.hasWildcards) return std::nullopt;
  HostOpen opened = hostFiles().open(name.path, Access::read);
  if (opened.error != DosError::none) return std::nullopt;
  Text bytes(std::min(byteCount, kMaxTextLength), '\0');
  std::size_t filled = 0;
  bool failed = false;
  while (filled < bytes.size()) {
    HostTransfer read = hostFiles().read(opened.handle, std::span(bytes).subspan(filled));
    failed = read.error != DosError::none;
    if (failed || read.count == 0) break;
    filled += read.count;
  }
  hostFiles().close(opened.handle);
  if (failed) return std::nullopt;
  bytes.resize(filled);
  return bytes;
}

}  // namespace kordu::runtime
