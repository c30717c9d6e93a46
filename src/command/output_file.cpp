#include "command/output_file.h"

#include <new>
#include <utility>

namespace kordu::command {
namespace {

using runtime::DosError;

// After a failed close the handle is gone: the file is found again by its
// name, as a deletion of a listed name finds it.
Discarded deleteByName(runtime::HostFiles& host, const runtime::DosPath& path) {
  runtime::DirectoryMatches found = host.findMatches(path, runtime::MatchKind::filesOnly);
  if (found.error != DosError::none || found.entries.empty()) return Discarded::kept;
  return host.remove(path, runtime::theMatch(found.entries.front())) == DosError::none
             ? Discarded::deleted
             : Discarded::kept;
}

// Opens the file made or found for writing. A file made here that cannot
// be opened is deleted again, memory running out included: an empty file
// left in its place would be read as a listing of nothing.
runtime::HostOpen openMade(runtime::HostFiles& host, const runtime::DosPath& path, bool madeHere) {
  runtime::HostOpen opened;
  try {
    opened = host.open(path, runtime::Opening::write);
  } catch (const std::bad_alloc&) {
    if (madeHere) host.remove(path, runtime::whateverIsNamed());
    throw;
  }
  if (opened.error != DosError::none && madeHere) host.remove(path, runtime::whateverIsNamed());
  return opened;
}

// A file of that name is emptied through an opening for writing, which
// judges it as every writing does (a regular file reached without a link,
// not read-only, not locked by another program).
runtime::HostOpen createOrEmpty(runtime::HostFiles& host, const runtime::DosPath& path) {
  runtime::HostStatus created = host.create(path);
  if (created.error != DosError::none && created.error != DosError::fileExists)
    return {created.error, -1, created.hostErrno};
  const bool madeHere = created.error == DosError::none;
  runtime::HostOpen opened = openMade(host, path, madeHere);
  if (opened.error != DosError::none || madeHere) return opened;
  if (DosError emptied = host.truncate(opened.handle, 0); emptied != DosError::none) {
    host.close(opened.handle);
    return {emptied, -1, 0};
  }
  return opened;
}

}  // namespace

std::optional<runtime::DosPath> outputPathOf(runtime::DosNames& names, std::string_view name) {
  if (name.empty()) return std::nullopt;
  runtime::DosPathResult checked = names.check(name);
  if (checked.refusal != runtime::FailureCode::none || checked.path.hasWildcards)
    return std::nullopt;
  return std::move(checked.path);
}

CreatedOutput OutputFile::create(runtime::HostFiles& host, runtime::FolderMemory& folders,
                                 const runtime::DosPath& path) {
  runtime::HostOpen opened = createOrEmpty(host, path);
  if (opened.error == DosError::none) {
    // Held from here on, so that memory running out before the file is
    // handed over still deletes it.
    OutputFile file(host, path, opened.handle, {});
    try {
      file.hostPath_ = host.hostPathOf(path);
      folders.forget();
    } catch (const std::bad_alloc&) {
      file.discard();
      throw;
    }
    return {std::move(file), {}};
  }
  // Named for a message while the lookup still knows the folder. Finding
  // the name may have indexed its whole folder; in a folder of 100,000
  // messages that index must not stay beside the listing.
  std::string hostPath = host.hostPathOf(path);
  folders.forget();
  return {std::nullopt, {std::move(hostPath), opened.hostErrno}};
}

OutputFile::OutputFile(runtime::HostFiles& host, runtime::DosPath path, int handle,
                       std::string hostPath)
    : host_(host), path_(std::move(path)), handle_(handle), hostPath_(std::move(hostPath)) {}

OutputFile::OutputFile(OutputFile&& other) noexcept
    : host_(other.host_),
      path_(std::move(other.path_)),
      handle_(std::exchange(other.handle_, -1)),
      hostPath_(std::move(other.hostPath_)) {}

OutputFile::~OutputFile() {
  close();
}

std::optional<LostAtClose> OutputFile::keep() {
  runtime::HostStatus closed = host_.close(std::exchange(handle_, -1));
  if (closed.error == DosError::none) return std::nullopt;
  return LostAtClose{deleteByName(host_, path_), closed.hostErrno};
}

Discarded OutputFile::discard() {
  Discarded result = Discarded::deleted;
  if (host_.remove(path_, runtime::theOpenFile(handle_)) != DosError::none) {
    result = host_.truncate(handle_, 0) == DosError::none ? Discarded::emptied : Discarded::kept;
  }
  close();
  return result;
}

void OutputFile::close() {
  if (handle_ >= 0) host_.close(std::exchange(handle_, -1));
}

}  // namespace kordu::command
