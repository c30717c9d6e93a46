/*
 * Stands between the program and the real POSIX layer: a call looks up its fault first, and is
 * either answered from that fault or passed on. Faults are planned by file name, while reads,
 * writes and closes carry only a handle, so a successful opening stores the handle's name and a
 * close drops it. The lookup is also where calls are counted and recorded, so it must run exactly
 * once per call. Short writes, closes and removals by name do more than this choice between fault
 * and real layer.
 */
#include "support/injected_host_files.h"

#include <algorithm>
#include <new>

namespace kordu::testing {
namespace {

using runtime::DosError;

// Upper case makes the lookup independent of how the caller spelled the name; a path without
// components gives the empty string as its name.
std::string lastNameOf(const runtime::DosPath& path) {
  return path.components.empty() ? std::string() : runtime::upperCase(path.components.back());
}

}  // namespace

const InjectedFault* InjectedHostFiles::faultFor(HostOperation operation,
                                                 const std::string& upperName) {
  calls_.push_back({operation, upperName});
  // Numbers start at 1 and run separately for each pair of operation and name: after opening
  // 1.MSG, 2.MSG and 1.MSG again, the last call is number 2 for 1.MSG.
  int callNumber = ++callCounts_[{operation, upperName}];
  const InjectedFault* fault = plan_.faultFor(operation, upperName, callNumber);
  // Thrown after counting and recording, so a call that runs out of memory still takes its number
  // and stands in calls().
  if (fault != nullptr && fault->outOfMemory) throw std::bad_alloc();
  return fault;
}

const InjectedFault* InjectedHostFiles::faultFor(HostOperation operation,
                                                 const runtime::DosPath& path) {
  return faultFor(operation, lastNameOf(path));
}

// A handle that no opening of this layer gave names no file: no fault, and
// no call worth failing.
const InjectedFault* InjectedHostFiles::faultForHandle(HostOperation operation, int handle) {
  auto named = openNames_.find(handle);
  return named == openNames_.end() ? nullptr : faultFor(operation, named->second);
}

// Every kind of opening meets the faults of an opening.
runtime::HostOpen InjectedHostFiles::open(const runtime::DosPath& path, runtime::Opening opening) {
  // A refused opening never reaches the real layer, so no handle is made and no name is stored.
  if (std::optional<runtime::HostOpen> refused = refusedOpening(path)) return *refused;
  return noted(path, real_.open(path, opening));
}

std::optional<runtime::HostOpen> InjectedHostFiles::refusedOpening(const runtime::DosPath& path) {
  const InjectedFault* fault = faultFor(HostOperation::open, path);
  if (fault == nullptr) return std::nullopt;
  return runtime::HostOpen{fault->error, -1, fault->hostErrno};
}

runtime::HostOpen InjectedHostFiles::noted(const runtime::DosPath& path, runtime::HostOpen opened) {
  // Overwrites any earlier name, because the host may give a closed handle's number to another
  // file. Failed openings are left out, as they have no handle to look up later.
  if (opened.error == DosError::none) openNames_[opened.handle] = lastNameOf(path);
  return opened;
}

runtime::HostStatus InjectedHostFiles::create(const runtime::DosPath& path) {
  const InjectedFault* fault = faultFor(HostOperation::create, path);
  return fault ? runtime::HostStatus{fault->error, fault->hostErrno} : real_.create(path);
}

runtime::HostTransfer InjectedHostFiles::read(int handle, std::span<char> into) {
  if (const InjectedFault* fault = faultForHandle(HostOperation::read, handle))
    return {fault->error, 0};
  return real_.read(handle, into);
}

runtime::HostTransfer InjectedHostFiles::write(int handle, std::span<const char> bytes) {
  const InjectedFault* fault = faultForHandle(HostOperation::write, handle);
  if (fault == nullptr) return real_.write(handle, bytes);
  if (!fault->shortWrite) return {fault->error, 0, fault->hostErrno};
  return writeShort(handle, bytes, *fault);
}

// What a full disk takes of a write: half of it, or what is left of its room.
runtime::HostTransfer InjectedHostFiles::writeShort(int handle, std::span<const char> bytes,
                                                    const InjectedFault& fault) {
  // Without a set room the half is rounded down: 7 bytes become 3, and a single byte becomes 0.
  std::size_t taken = bytes.size() / 2;
  if (fault.roomBytes) {
    std::uint64_t& used = bytesTaken_[openNames_.at(handle)];
    // The inner minimum keeps the unsigned subtraction from wrapping when more than this fault's
    // room is already used. With room for 100 and 80 used, 20 are left: a write of 50 takes 20,
    // and the next one takes none.
    std::uint64_t left = *fault.roomBytes - std::min(used, *fault.roomBytes);
    taken = static_cast<std::size_t>(std::min<std::uint64_t>(bytes.size(), left));
    // Counted by file name rather than by handle, so closing and reopening the file does not give
    // its room back.
    used += taken;
  }
  // With nothing to take, the real layer is not called at all.
  runtime::HostTransfer written =
      taken == 0 ? runtime::HostTransfer{} : real_.write(handle, bytes.first(taken));
  // A reason is added only when bytes were really left out; an empty write, or one that fits the
  // room, keeps the result it has.
  if (written.error == DosError::none && written.count < bytes.size())
    written.hostErrno = fault.hostErrno;
  return written;
}

DosError InjectedHostFiles::seek(int handle, std::uint64_t offset) {
  const InjectedFault* fault = faultForHandle(HostOperation::seek, handle);
  return fault ? fault->error : real_.seek(handle, offset);
}

runtime::HostSize InjectedHostFiles::size(int handle) {
  if (const InjectedFault* fault = faultForHandle(HostOperation::size, handle))
    return {fault->error, 0};
  return real_.size(handle);
}

// The handle is closed whatever the fault says, as a failing close does.
runtime::HostStatus InjectedHostFiles::close(int handle) {
  // Looked up before the close, since the lookup needs the name that is erased below.
  const InjectedFault* fault = faultForHandle(HostOperation::close, handle);
  runtime::HostStatus closed = real_.close(handle);
  openNames_.erase(handle);
  return fault ? runtime::HostStatus{fault->error, fault->hostErrno} : closed;
}

runtime::DirectoryMatches InjectedHostFiles::findMatches(const runtime::DosPath& pattern,
                                                         runtime::MatchKind kind) {
  // The fault is matched on the last component as written, so a plan must name the pattern itself
  // and not a file that it would find.
  if (const InjectedFault* fault = faultFor(HostOperation::findMatches, pattern))
    return {fault->error, {}, fault->hostErrno};
  return real_.findMatches(pattern, kind);
}

// Every kind of deletion meets the faults of a deletion.
DosError InjectedHostFiles::remove(const runtime::DosPath& path, const runtime::Removal& removal) {
  switch (removal.kind) {
    case runtime::Removal::Kind::match:
      return removeMatch(path, *removal.match);
    case runtime::Removal::Kind::openFile:
      return removeOpened(path, removal.handle);
    case runtime::Removal::Kind::whateverIsNamed:
      return removeNamed(path);
  }
  return DosError::accessDenied;
}

DosError InjectedHostFiles::removeMatch(const runtime::DosPath& path,
                                        const runtime::DirectoryEntry& entry) {
  // The name comes from the directory entry that was found, not from the path, so faults and
  // records meet the actual file.
  std::string name = runtime::upperCase(entry.hostName);
  noteRemovalByName(name);
  const InjectedFault* fault = faultFor(HostOperation::remove, name);
  return fault ? fault->error : real_.remove(path, runtime::theMatch(entry));
}

// Deleting through the handle is not noted as a removal by name, and its fault is found by the
// name stored at opening.
DosError InjectedHostFiles::removeOpened(const runtime::DosPath& path, int handle) {
  const InjectedFault* fault = faultForHandle(HostOperation::remove, handle);
  return fault ? fault->error : real_.remove(path, runtime::theOpenFile(handle));
}

DosError InjectedHostFiles::removeNamed(const runtime::DosPath& path) {
  // Noted before the fault is looked up, so an attempt that the fault refuses is listed too.
  noteRemovalByName(lastNameOf(path));
  const InjectedFault* fault = faultFor(HostOperation::remove, path);
  return fault ? fault->error : real_.remove(path, runtime::whateverIsNamed());
}

void InjectedHostFiles::noteRemovalByName(const std::string& upperName) {
  for (const auto& [handle, name] : openNames_) {
    if (name == upperName) {
      removedWhileOpen_.push_back(upperName);
      // One entry per removal is enough, even when several handles hold the same name.
      return;
    }
  }
}

runtime::DosError InjectedHostFiles::truncate(int handle, std::uint64_t size) {
  if (const InjectedFault* fault = faultForHandle(HostOperation::truncate, handle))
    return fault->error;
  return real_.truncate(handle, size);
}

runtime::HostFolderLock InjectedHostFiles::lockFolderOf(const runtime::DosPath& path,
                                                        std::chrono::milliseconds patience) {
  // Keeps the wait that the caller asked for, before it is shortened and even if a fault refuses
  // the lock.
  askedPatience_.push_back(patience);
  if (const InjectedFault* fault = faultFor(HostOperation::lockFolder, path))
    return {fault->error, -1};
  // The test's limit can only shorten the wait: 60000 ms asked with a limit of 50 waits 50, while
  // 0 asked stays 0.
  return real_.lockFolderOf(path, std::min(patience, folderLockPatience_.value_or(patience)));
}

runtime::HostPath InjectedHostFiles::resolve(const runtime::DosPath& path) {
  if (const InjectedFault* fault = faultFor(HostOperation::resolve, path))
    return {fault->error, {}};
  return real_.resolve(path);
}

std::string InjectedHostFiles::currentDirectory() {
  if (faultFor(HostOperation::currentDirectory, std::string("*")) != nullptr) return {};
  return placedCurrentDirectory_ ? *placedCurrentDirectory_ : real_.currentDirectory();
}

std::optional<std::uint64_t> InjectedHostFiles::freeSpace(const runtime::DosPath& folder) {
  // Only the presence of a fault matters here; its error code has no place in this result.
  if (faultFor(HostOperation::freeSpace, folder) != nullptr) return std::nullopt;
  return real_.freeSpace(folder);
}

}  // namespace kordu::testing
