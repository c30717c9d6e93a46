#include "command/output_file.h"

#include <utility>

namespace kordu::command {
namespace {

using runtime::DosError;

// After a failed close the handle is gone: the file is found again by its
// name, as a deletion of a listed name finds it.
Discarded deleteByName(runtime::HostFiles& host, const runtime::DosPath& path) {
  runtime::DirectoryMatches found = host.findMatches(path, runtime::MatchKind::filesOnly);
  if (found.error != DosError::none || found.entries.empty()) return Discarded::kept;
  return host.remove(path, found.entries.front()) == DosError::none ? Discarded::deleted
                                                                    : Discarded::kept;
}

}  // namespace

std::optional<runtime::DosPath> outputPathOf(runtime::DosNames& names, std::string_view name) {
  if (name.empty()) return std::nullopt;
  runtime::DosPathResult checked = names.check(name);
  if (checked.refusal != runtime::FailureCode::none || checked.path.hasWildcards)
    return std::nullopt;
  return std::move(checked.path);
}

std::optional<OutputFile> OutputFile::create(runtime::HostFiles& host,
                                             const runtime::DosPath& path) {
  runtime::HostOpen opened{host.create(path), -1};
  if (opened.error == DosError::none) opened = host.open(path, runtime::Access::write);
  // Finding the name may have indexed its whole folder; in a folder of
  // 100,000 messages that index must not stay beside the listing.
  host.forgetResolvedNames();
  if (opened.error != DosError::none) return std::nullopt;
  return OutputFile(host, path, opened.handle);
}

OutputFile::OutputFile(runtime::HostFiles& host, runtime::DosPath path, int handle)
    : host_(host), path_(std::move(path)), handle_(handle) {}

OutputFile::OutputFile(OutputFile&& other) noexcept
    : host_(other.host_),
      path_(std::move(other.path_)),
      handle_(std::exchange(other.handle_, -1)) {}

OutputFile::~OutputFile() {
  close();
}

std::optional<Discarded> OutputFile::keep() {
  DosError closed = host_.close(std::exchange(handle_, -1));
  if (closed == DosError::none) return std::nullopt;
  return deleteByName(host_, path_);
}

Discarded OutputFile::discard() {
  Discarded result = Discarded::deleted;
  if (host_.removeOpened(path_, handle_) != DosError::none) {
    result = host_.truncate(handle_, 0) == DosError::none ? Discarded::emptied : Discarded::kept;
  }
  close();
  return result;
}

void OutputFile::close() {
  if (handle_ >= 0) host_.close(std::exchange(handle_, -1));
}

}  // namespace kordu::command
