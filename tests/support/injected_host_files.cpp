#include "support/injected_host_files.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <sstream>
#include <utility>

namespace kordu::testing {
namespace {

using runtime::DosError;

std::string lastNameOf(const runtime::DosPath& path) {
  return path.components.empty() ? std::string() : runtime::upperCase(path.components.back());
}

// The errno values that a fault may name.
constexpr std::pair<std::string_view, int> kErrnoNames[] = {
    {"EACCES", EACCES}, {"EAGAIN", EAGAIN}, {"EDQUOT", EDQUOT},   {"EFBIG", EFBIG},
    {"EIO", EIO},       {"EISDIR", EISDIR}, {"ELOOP", ELOOP},     {"ENOENT", ENOENT},
    {"ENOSPC", ENOSPC}, {"ENXIO", ENXIO},   {"ENOTDIR", ENOTDIR}, {"EROFS", EROFS},
};

std::optional<int> errnoNamed(std::string_view name) {
  for (const auto& [known, value] : kErrnoNames) {
    if (known == name) return value;
  }
  return std::nullopt;
}

std::optional<InjectedFault> parseFault(std::string_view text) {
  std::istringstream words{std::string(text)};
  InjectedFault fault;
  std::string error;
  if (!(words >> fault.operation >> fault.fileName >> error)) return std::nullopt;
  fault.fileName = runtime::upperCase(fault.fileName);
  if (error == "full") {
    fault.shortWrite = true;
    fault.hostErrno = ENOSPC;
  } else {
    int value = 0;
    auto [end, problem] = std::from_chars(error.data(), error.data() + error.size(), value);
    if (problem != std::errc() || end != error.data() + error.size()) return std::nullopt;
    fault.error = static_cast<DosError>(value);
  }
  if (std::string name; words >> name) {
    std::optional<int> named = errnoNamed(name);
    if (!named) return std::nullopt;
    fault.hostErrno = *named;
  }
  return fault;
}

}  // namespace

std::optional<std::vector<InjectedFault>> parseFaults(std::string_view text) {
  std::vector<InjectedFault> faults;
  while (!text.empty()) {
    std::size_t end = text.find(';');
    std::optional<InjectedFault> fault = parseFault(text.substr(0, end));
    if (!fault) return std::nullopt;
    faults.push_back(*fault);
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
  }
  return faults;
}

const InjectedFault* InjectedHostFiles::faultFor(std::string_view operation,
                                                 std::string_view fileName) const {
  for (const InjectedFault& fault : faults_) {
    if (fault.operation == operation && fault.fileName == fileName) return &fault;
  }
  return nullptr;
}

const InjectedFault* InjectedHostFiles::faultForHandle(std::string_view operation,
                                                       int handle) const {
  auto named = openNames_.find(handle);
  return named == openNames_.end() ? nullptr : faultFor(operation, named->second);
}

runtime::HostOpen InjectedHostFiles::open(const runtime::DosPath& path, runtime::Access access) {
  if (const InjectedFault* fault = faultFor("open", lastNameOf(path)))
    return {fault->error, -1, fault->hostErrno};
  return noted(path, real_.open(path, access));
}

// An opening for update meets the faults of an opening.
runtime::HostOpen InjectedHostFiles::openForUpdate(const runtime::DosPath& path) {
  if (const InjectedFault* fault = faultFor("open", lastNameOf(path)))
    return {fault->error, -1, fault->hostErrno};
  return noted(path, real_.openForUpdate(path));
}

runtime::HostOpen InjectedHostFiles::noted(const runtime::DosPath& path, runtime::HostOpen opened) {
  if (opened.error == DosError::none) openNames_[opened.handle] = lastNameOf(path);
  return opened;
}

runtime::HostStatus InjectedHostFiles::create(const runtime::DosPath& path) {
  const InjectedFault* fault = faultFor("create", lastNameOf(path));
  return fault ? runtime::HostStatus{fault->error, fault->hostErrno} : real_.create(path);
}

runtime::HostTransfer InjectedHostFiles::read(int handle, std::span<char> into) {
  if (const InjectedFault* fault = faultForHandle("read", handle)) return {fault->error, 0};
  return real_.read(handle, into);
}

runtime::HostTransfer InjectedHostFiles::write(int handle, std::span<const char> bytes) {
  const InjectedFault* fault = faultForHandle("write", handle);
  if (fault == nullptr) return real_.write(handle, bytes);
  if (!fault->shortWrite) return {fault->error, 0, fault->hostErrno};
  runtime::HostTransfer half = real_.write(handle, bytes.first(bytes.size() / 2));
  if (half.error == DosError::none) half.hostErrno = fault->hostErrno;
  return half;
}

DosError InjectedHostFiles::seek(int handle, std::uint64_t offset) {
  const InjectedFault* fault = faultForHandle("seek", handle);
  return fault ? fault->error : real_.seek(handle, offset);
}

runtime::HostSize InjectedHostFiles::size(int handle) {
  if (const InjectedFault* fault = faultForHandle("size", handle)) return {fault->error, 0};
  return real_.size(handle);
}

// The handle is closed whatever the fault says, as a failing close does.
runtime::HostStatus InjectedHostFiles::close(int handle) {
  const InjectedFault* fault = faultForHandle("close", handle);
  runtime::HostStatus closed = real_.close(handle);
  openNames_.erase(handle);
  return fault ? runtime::HostStatus{fault->error, fault->hostErrno} : closed;
}

runtime::DirectoryMatches InjectedHostFiles::findMatches(const runtime::DosPath& pattern,
                                                         runtime::MatchKind kind) {
  if (const InjectedFault* fault = faultFor("findMatches", lastNameOf(pattern)))
    return {fault->error, {}};
  return real_.findMatches(pattern, kind);
}

DosError InjectedHostFiles::remove(const runtime::DosPath& pattern,
                                   const runtime::DirectoryEntry& entry) {
  const InjectedFault* fault = faultFor("remove", runtime::upperCase(entry.hostName));
  return fault ? fault->error : real_.remove(pattern, entry);
}

// A deletion through an open handle meets the faults of a deletion by name.
DosError InjectedHostFiles::removeOpened(const runtime::DosPath& path, int handle) {
  const InjectedFault* fault = faultForHandle("remove", handle);
  return fault ? fault->error : real_.removeOpened(path, handle);
}

DosError InjectedHostFiles::removeNamed(const runtime::DosPath& path) {
  const InjectedFault* fault = faultFor("remove", lastNameOf(path));
  return fault ? fault->error : real_.removeNamed(path);
}

runtime::DosError InjectedHostFiles::truncate(int handle, std::uint64_t size) {
  if (const InjectedFault* fault = faultForHandle("truncate", handle)) return fault->error;
  return real_.truncate(handle, size);
}

runtime::HostFolderLock InjectedHostFiles::lockFolderOf(const runtime::DosPath& path,
                                                        std::chrono::milliseconds patience) {
  return real_.lockFolderOf(path, std::min(patience, folderLockPatience_.value_or(patience)));
}

runtime::HostPath InjectedHostFiles::resolve(const runtime::DosPath& path) {
  if (const InjectedFault* fault = faultFor("resolve", lastNameOf(path))) return {fault->error, {}};
  return real_.resolve(path);
}

std::string InjectedHostFiles::currentDirectory() {
  if (faultFor("currentDirectory", "*") != nullptr) return {};
  return real_.currentDirectory();
}

std::optional<std::uint64_t> InjectedHostFiles::freeSpace(const runtime::DosPath& folder) {
  if (faultFor("freeSpace", lastNameOf(folder)) != nullptr) return std::nullopt;
  return real_.freeSpace(folder);
}

}  // namespace kordu::testing
