#include "runtime/host/posix_host_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <limits>

#include "runtime/dos/dos_wildcard.h"
#include "runtime/host/exclusive_folder_lock.h"
#include "runtime/host/folder_reading.h"

namespace kordu::runtime {
namespace {

// O_NONBLOCK keeps a FIFO or a device that stands under a file's name from
// hanging the open; a handle that the layer hands out is blocking again.
constexpr int kOpenFlags = O_CLOEXEC | O_NOCTTY | O_NONBLOCK;

// The message folder may be writable by another user: what the layer writes
// is never reached through a symbolic link at the last component, whatever
// the link points to. Reading follows links.
int openFlags(Access access) {
  switch (access) {
    case Access::read:
      return O_RDONLY | kOpenFlags;
    case Access::write:
      return O_WRONLY | O_NOFOLLOW | kOpenFlags;
    case Access::readWrite:
      return O_RDWR | O_NOFOLLOW | kOpenFlags;
  }
  return O_RDONLY | kOpenFlags;
}

// The errno of a failed open as the lookup judges it: a link met by an
// opening that does not follow links refuses the opening, as a read-only
// file does.
int openErrno(int flags, int errnoValue) {
  return (flags & O_NOFOLLOW) != 0 && errnoValue == ELOOP ? EACCES : errnoValue;
}

// What the layer refuses by its own rules gets the errno that the system
// gives a writer without permission.
constexpr HostStatus kRefused{DosError::accessDenied, EACCES};
// Another program's lock, as the lock's own call reports it.
constexpr HostStatus kLockedByAnother{DosError::sharingViolation, EAGAIN};

int openRetrying(int atFolder, const char* name, int flags, mode_t mode = 0) {
  int handle;
  do {
    handle = ::openat(atFolder, name, flags, mode);
  } while (handle < 0 && errno == EINTR);
  return handle;
}

// DOS's read-only attribute: no write permission bit at all. Root could
// write such a file; the program does not.
bool isReadOnly(mode_t mode) {
  return (mode & 0222) == 0;
}

// What the program may write: a regular file that is not read-only.
bool isWritableFile(mode_t mode) {
  return S_ISREG(mode) && !isReadOnly(mode);
}

FileFacts factsOf(const struct stat& facts) {
  return {facts.st_mode, static_cast<std::uint64_t>(facts.st_size)};
}

bool noSpaceLeft(int errnoValue) {
  return errnoValue == ENOSPC || errnoValue == EDQUOT || errnoValue == EFBIG;
}

bool hasWildcards(std::string_view component) {
  return component.find_first_of("*?") != std::string_view::npos;
}

// Which entries a search shows: deletion finds files only, the listing files
// and folders. Devices, FIFOs and sockets are never shown.
bool shownAs(const struct stat& facts, MatchKind kind) {
  if (S_ISREG(facts.st_mode)) return true;
  return kind == MatchKind::filesAndDirectories && S_ISDIR(facts.st_mode);
}

// The name to hand to an *at() call on `folder`: the host name itself, or
// its whole path (kept in `byPath`) when the resolver holds no descriptor.
const char* nameIn(const HostLookup& folder, const std::string& hostName, std::string& byPath) {
  if (folder.folderHandle != AT_FDCWD) return hostName.c_str();
  byPath = joinHostPath(folder.hostPath, hostName);
  return byPath.c_str();
}

// Looks at each spelling with fstatat(): the entry found is judged as what
// a link names, or, with AT_SYMLINK_NOFOLLOW, as itself.
class StatProbe final : public HostProbe {
 public:
  StatProbe(struct stat& facts, int flags) : facts_(facts), flags_(flags) {}
  int tryName(int atFolder, const char* name) override {
    return ::fstatat(atFolder, name, &facts_, flags_) == 0 ? 0 : errno;
  }

 private:
  struct stat& facts_;
  int flags_;
};

// Opens each spelling with `flags`, keeping the handle of the one that
// opens. The lookup judges a refused opening by openErrno(); systemErrno()
// is the system's own errno (ELOOP for a link) of the last spelling refused.
class OpeningProbe final : public HostProbe {
 public:
  explicit OpeningProbe(int flags) : flags_(flags) {}
  int tryName(int atFolder, const char* name) override {
    handle_ = openRetrying(atFolder, name, flags_);
    if (handle_ >= 0) return 0;
    systemErrno_ = errno;
    return openErrno(flags_, systemErrno_);
  }
  int handle() const { return handle_; }
  int systemErrno() const { return systemErrno_; }

 private:
  int flags_;
  int handle_ = -1;
  int systemErrno_ = 0;
};

void addEntry(DirectoryEntryList& entries, std::string_view hostName, const struct stat& facts) {
  bool isDirectory = S_ISDIR(facts.st_mode);
  entries.add(hostName, isDirectory, isDirectory ? 0 : static_cast<std::uint64_t>(facts.st_size),
              facts.st_mtim.tv_sec);
}

}  // namespace

PosixHostFiles::Found PosixHostFiles::lookUpLast(const DosPath& path, HostProbe& probe) {
  Found found;
  HostLookup folder = resolver_.resolveFolder(path);
  found.error = folder.error;
  found.hostErrno = folder.hostErrno;
  if (found.error != DosError::none) return found;
  found.folderHandle = folder.folderHandle;
  if (path.components.empty()) {
    found.folder = "/";  // the root itself
    found.hostErrno = probe.tryName(AT_FDCWD, "/");
    found.error = dosErrorOf(found.hostErrno);
    return found;
  }
  HostStatus entry = resolver_.lookUp(folder, path.components.back(), NamePart::lastComponent,
                                      probe, found.hostName);
  found.folder = folder.hostPath;
  found.error = entry.error;
  found.hostErrno = entry.hostErrno;
  if (entry.error != DosError::none) found.hostName.clear();
  return found;
}

// An entry judged as itself: a link is the link, dangling or not.
PosixHostFiles::Found PosixHostFiles::lookUpItself(const DosPath& path, struct stat& facts) {
  StatProbe itself(facts, AT_SYMLINK_NOFOLLOW);
  return lookUpLast(path, itself);
}

// The errno reported for a refused opening is the system's own.
PosixHostFiles::Found PosixHostFiles::openLast(const DosPath& path, int flags, int& handle) {
  OpeningProbe opening(flags);
  Found found = lookUpLast(path, opening);
  handle = opening.handle();
  if (found.error != DosError::none && opening.systemErrno() != 0)
    found.hostErrno = opening.systemErrno();
  return found;
}

HostOpen PosixHostFiles::open(const DosPath& path, Opening opening) {
  switch (opening) {
    case Opening::read:
      return openForReading(path);
    case Opening::write:
      return openForWriting(path, Access::write);
    case Opening::readWrite:
      return openForWriting(path, Access::readWrite);
    case Opening::records:
      return openForRecords(path);
    case Opening::toDelete:
      return openToDelete(path);
  }
  return {DosError::accessDenied, -1, EINVAL};
}

HostOpen PosixHostFiles::openForReading(const DosPath& path) {
  int handle = -1;
  Found found = openLast(path, openFlags(Access::read), handle);
  if (found.error != DosError::none) return {found.error, -1, found.hostErrno};
  struct stat facts;
  if (HostStatus admitted = admit(handle, Access::read, facts); admitted.error != DosError::none)
    return refused(handle, admitted);
  OpenFile& file = trackOpened(handle, found, factsOf(facts));
  kept_.noteOpened(file.hostName);
  return {DosError::none, handle};
}

// The run's own file in the folder it holds locked, opened again, is still
// the regular file that the layer kept at its close (KeptFile).
HostOpen PosixHostFiles::openForWriting(const DosPath& path, Access access) {
  int handle = -1;
  Found found = openLast(path, openFlags(access), handle);
  if (found.error != DosError::none) return {found.error, -1, found.hostErrno};
  if (std::optional<FileFacts> kept = kept_.factsAtClose(found.folder, found.hostName))
    return reopenKept(handle, found, access, *kept);
  struct stat facts;
  if (HostStatus admitted = admit(handle, access, facts); admitted.error != DosError::none)
    return refused(handle, admitted);
  return handOutWriter(handle, found, factsOf(facts));
}

// The handle keeps O_NONBLOCK, which a regular file does not heed.
HostOpen PosixHostFiles::reopenKept(int handle, Found& found, Access access,
                                    const FileFacts& facts) {
  if (!locks_.admit(handle, access, nullptr)) return refused(handle, kLockedByAnother);
  return handOutWriter(handle, found, facts);
}

HostOpen PosixHostFiles::handOutWriter(int handle, Found& found, const FileFacts& facts) {
  OpenFile& file = trackOpened(handle, found, facts);
  kept_.openedForWriting(handle, found.folder, file.hostName,
                         !openElsewhere(handle, file.hostName));
  return {DosError::none, handle};
}

// The handle keeps O_NONBLOCK: a regular file does not heed it, and anything
// else fails its first read and is refused its first write, so the flag
// never matters.
HostOpen PosixHostFiles::openForRecords(const DosPath& path) {
  int handle = -1;
  Found found = openLast(path, openFlags(Access::readWrite), handle);
  if (found.error != DosError::none) return {found.error, -1, found.hostErrno};
  if (!locks_.admit(handle, Access::readWrite, nullptr)) return refused(handle, kLockedByAnother);
  OpenFile& file = trackOpened(handle, found, std::nullopt);
  kept_.noteOpened(file.hostName);
  return {DosError::none, handle};
}

// The file is judged as open() judges it for reading, and takes no lock. A
// write lock that one of our own handles holds refuses no opening, as it
// refuses none of open(); the deletion then finds that handle in its way.
HostOpen PosixHostFiles::openToDelete(const DosPath& path) {
  int handle = -1;
  Found found = openLast(path, openFlags(Access::read), handle);
  if (found.error != DosError::none) return {found.error, -1, found.hostErrno};
  struct stat facts;
  if (::fstat(handle, &facts) != 0) return refused(handle, hostStatusOf(errno));
  if (!S_ISREG(facts.st_mode)) return refused(handle, kRefused);
  const short inTheWay = lockInTheWay(handle);
  if (inTheWay == F_WRLCK && !locks_.holdsFile(facts)) return refused(handle, kLockedByAnother);
  trackOpened(handle, found, factsOf(facts));
  lockAnswers_.push_back({handle, inTheWay != F_UNLCK});
  return {DosError::none, handle};
}

HostOpen PosixHostFiles::refused(int handle, HostStatus status) {
  close(handle);
  return {status.error, -1, status.hostErrno};
}

// The checks that follow a successful open: only regular files are files
// here, the read-only rule holds for root too, and another program's lock
// refuses the open. A handle that passes them transfers blocking.
HostStatus PosixHostFiles::admit(int handle, Access access, struct stat& facts) {
  if (::fstat(handle, &facts) != 0) return hostStatusOf(errno);
  if (!S_ISREG(facts.st_mode)) return kRefused;
  if (access != Access::read && isReadOnly(facts.st_mode)) return kRefused;
  if (!locks_.admit(handle, access, &facts)) return kLockedByAnother;
  if (::fcntl(handle, F_SETFL, openFlags(access) & ~O_NONBLOCK) != 0) return hostStatusOf(errno);
  return {};
}

PosixHostFiles::OpenFile& PosixHostFiles::trackOpened(int handle, Found& found,
                                                      const std::optional<FileFacts>& facts) {
  OpenFile& file = openFile(handle);
  file.open = true;
  file.position = 0;
  file.facts = facts;
  file.hostName = std::move(found.hostName);
  return file;
}

bool PosixHostFiles::openElsewhere(int handle, const std::string& hostName) const {
  for (std::size_t other = 0; other < openFiles_.size(); ++other) {
    const OpenFile& beside = openFiles_[other];
    if (static_cast<int>(other) != handle && beside.open && beside.hostName == hostName)
      return true;
  }
  return false;
}

void PosixHostFiles::growOpenFiles(std::size_t index) {
  openFiles_.resize(index + 1);
}

// Only an openForUpdate() handle opens without the facts of its file: it
// learns them when it is first written, sized or deleted through, and its
// file is judged then as admit() judges a file for writing. 0, or the errno
// of the fstat() that failed.
int PosixHostFiles::learnFacts(int handle, OpenFile& file) {
  if (file.facts) return 0;
  struct stat facts;
  if (::fstat(handle, &facts) != 0) return errno;
  file.facts = factsOf(facts);
  if (!isWritableFile(facts.st_mode)) unwritable_.push_back(handle);
  return 0;
}

// What admit() refuses for writing, for the file of an openForUpdate()
// handle. A write on a handle opened for reading is refused by the system
// itself.
HostStatus PosixHostFiles::judgeForWriting(int handle, OpenFile& file) {
  if (int failed = learnFacts(handle, file); failed != 0) return hostStatusOf(failed);
  if (!unwritable_.empty() &&
      std::find(unwritable_.begin(), unwritable_.end(), handle) != unwritable_.end())
    return kRefused;
  return {};
}

// The name is looked at as itself: a dangling link stands there as much as
// a file does, and nothing is created through it. Whatever name it makes, a
// creation forgets what the layer kept of the run's own file.
HostStatus PosixHostFiles::create(const DosPath& path) {
  kept_.forget();
  struct stat facts;
  Found found = lookUpItself(path, facts);
  if (found.error == DosError::none) return {DosError::fileExists, EEXIST};
  if (found.error != DosError::fileNotFound) return {found.error, found.hostErrno};
  return createMissing(path, found);
}

// O_EXCL: a name that the lookup found missing is created as a new file or
// not at all, never through a dangling link nor over whatever another
// program put there meanwhile.
HostStatus PosixHostFiles::createMissing(const DosPath& path, const Found& found) {
  const Text name(path.components.back());
  std::string byPath;
  const HostLookup folder{DosError::none, found.folder, found.folderHandle};
  const char* at = nameIn(folder, name, byPath);
  const int flags = openFlags(Access::write) | O_CREAT | O_EXCL;
  int handle = openRetrying(found.folderHandle, at, flags, 0666);
  if (handle < 0) {
    if (errno == EEXIST) return {DosError::fileExists, EEXIST};
    return hostStatusOf(errno);
  }
  struct stat facts;
  int examined = ::fstat(handle, &facts) == 0 ? 0 : errno;
  // Nothing was written through the handle: its close can lose nothing.
  ::close(handle);
  resolver_.noteCreated(path, found.folder, name);
  if (examined == 0 && !isReadOnly(facts.st_mode)) return {};
  // A file the program cannot write would stand in every later run's way.
  if (::unlinkat(found.folderHandle, at, 0) == 0) resolver_.noteRemoved(path, found.folder, name);
  return examined != 0 ? hostStatusOf(examined) : kRefused;
}

// The handle that keeps the run's own file answers a read of its last bytes
// from what it wrote and read there.
HostTransfer PosixHostFiles::read(int handle, std::span<char> into) {
  OpenFile& file = openFile(handle);
  std::uint64_t& position = file.position;
  KnownFileEnd* end = file.facts ? kept_.endKeptBy(handle) : nullptr;
  std::size_t known = 0;
  if (end != nullptr && end->read(position, into, file.facts->size, known)) {
    position += known;
    return {DosError::none, known};
  }
  ssize_t count;
  do {
    count = ::pread(handle, into.data(), into.size(), static_cast<off_t>(position));
  } while (count < 0 && errno == EINTR);
  if (count < 0) return {dosErrorOf(errno), 0};
  const auto done = static_cast<std::size_t>(count);
  if (end != nullptr) end->noteRead(position, into.first(done), file.facts->size);
  position += done;
  return {DosError::none, done};
}

// A disk that takes fewer bytes than asked is full: that is a short write,
// not an error, and its errno says which limit it met.
HostTransfer PosixHostFiles::write(int handle, std::span<const char> bytes) {
  OpenFile& file = openFile(handle);
  if (HostStatus judged = judgeForWriting(handle, file); judged.error != DosError::none)
    return {judged.error, 0, judged.hostErrno};
  kept_.noteChanged(file.hostName);
  std::size_t done = 0;
  int stopped = 0;
  while (done < bytes.size()) {
    ssize_t count = ::pwrite(handle, bytes.data() + done, bytes.size() - done,
                             static_cast<off_t>(file.position + done));
    if (count < 0 && errno == EINTR) continue;
    if (count < 0) stopped = errno;
    if (count <= 0) break;
    done += static_cast<std::size_t>(count);
  }
  if (file.facts) {
    if (KnownFileEnd* end = kept_.endKeptBy(handle))
      end->noteWrite(file.position, bytes.first(done), file.facts->size);
    file.facts->size = std::max(file.facts->size, file.position + done);
  }
  if (stopped != 0 && !noSpaceLeft(stopped)) return {dosErrorOf(stopped), done, stopped};
  file.position += done;
  return {DosError::none, done, stopped};
}

DosError PosixHostFiles::seek(int handle, std::uint64_t offset) {
  if (offset > static_cast<std::uint64_t>(std::numeric_limits<off_t>::max()))
    return DosError::accessDenied;
  openFile(handle).position = offset;
  return DosError::none;
}

HostSize PosixHostFiles::size(int handle) {
  OpenFile& file = openFile(handle);
  if (int failed = learnFacts(handle, file); failed != 0) return {dosErrorOf(failed), 0};
  return {DosError::none, file.facts->size};
}

DosError PosixHostFiles::truncate(int handle, std::uint64_t size) {
  if (size > static_cast<std::uint64_t>(std::numeric_limits<off_t>::max()))
    return DosError::accessDenied;
  int cut;
  do {
    cut = ::ftruncate(handle, static_cast<off_t>(size));
  } while (cut != 0 && errno == EINTR);
  if (cut != 0) return dosErrorOf(errno);
  OpenFile& file = openFile(handle);
  if (file.facts) file.facts->size = size;
  if (KnownFileEnd* end = kept_.endKeptBy(handle)) end->forget();
  kept_.noteChanged(file.hostName);
  return DosError::none;
}

HostStatus PosixHostFiles::close(int handle) {
  OpenFile& file = openFile(handle);
  if (kept_.keeps(handle)) kept_.noteClosed(handle, file.facts);
  file.open = false;
  forgetOpeningOf(handle);
  int closed = ::close(handle);
  int closeErrno = closed == 0 ? 0 : errno;
  locks_.release(handle);
  // After EINTR the handle is gone on Linux all the same.
  return closed == 0 || closeErrno == EINTR ? HostStatus{} : hostStatusOf(closeErrno);
}

// What an openForUpdate() or an openToDelete() left for later goes with its
// handle; most handles left nothing.
void PosixHostFiles::forgetOpeningOf(int handle) {
  if (!unwritable_.empty()) std::erase(unwritable_, handle);
  if (!lockAnswers_.empty())
    std::erase_if(lockAnswers_,
                  [handle](const LockAnswer& answer) { return answer.handle == handle; });
}

DirectoryMatches PosixHostFiles::findMatches(const DosPath& pattern, MatchKind kind) {
  HostLookup folder = resolver_.resolveFolder(pattern);
  if (folder.error != DosError::none) return {folder.error, {}};
  if (pattern.components.empty()) return {DosError::fileNotFound, {}};
  if (!hasWildcards(pattern.components.back())) return findNamed(pattern, kind);
  return findByWildcards(pattern, folder.hostPath, kind);
}

// A name without wildcards is looked up as opening looks it up, so that a
// long host name can still be deleted by its name; the listing shows only
// names that fit 8.3.
DirectoryMatches PosixHostFiles::findNamed(const DosPath& pattern, MatchKind kind) {
  struct stat facts;
  StatProbe named(facts, 0);
  Found found = lookUpLast(pattern, named);
  if (found.error != DosError::none) return {found.error, {}};
  const std::string& hostName = found.hostName;
  bool fitsListing = kind == MatchKind::filesOnly || shortNameOf(hostName).has_value();
  if (!shownAs(facts, kind) || !fitsListing) return {DosError::fileNotFound, {}};
  DirectoryMatches matches;
  addEntry(matches.entries, hostName, facts);
  return matches;
}

// The reading indexes the folder's mixed-case names on the way, so that a
// file that a command creates beside its listing is looked up without a
// second reading of a large folder.
DirectoryMatches PosixHostFiles::findByWildcards(const DosPath& pattern, std::string_view folder,
                                                 MatchKind kind) {
  DIR* listing = ::opendir(std::string(folder).c_str());
  if (listing == nullptr) return {dosErrorOf(errno, NamePart::folderOnTheWay), {}, errno};
  DosPattern wanted(pattern.components.back());
  DirectoryMatches matches;
  FolderIndex& index = resolver_.folderIndex();
  index.begin();
  int failed = 0;
  while (const dirent* entry = nextEntry(listing, failed)) {
    index.note(entry->d_name);
    std::optional<ShortNameFields> fields = shortNameOf(entry->d_name);
    if (!fields || !wanted.matches(*fields)) continue;
    struct stat facts;
    if (::fstatat(::dirfd(listing), entry->d_name, &facts, 0) != 0) {
      // An entry that went since it was read is no match; one that is
      // still there but cannot be looked at leaves the search unfinished.
      if (errno == ENOENT) continue;
      failed = errno;
      break;
    }
    if (shownAs(facts, kind)) addEntry(matches.entries, entry->d_name, facts);
  }
  ::closedir(listing);
  if (failed != 0) {
    index.clear();
    return {dosErrorOf(failed), {}, failed};
  }
  index.end(folder);
  if (matches.entries.empty()) matches.error = DosError::fileNotFound;
  matches.entries.sortByDosName();
  return matches;
}

DosError PosixHostFiles::remove(const DosPath& path, const Removal& removal) {
  switch (removal.kind) {
    case Removal::Kind::match:
      return removeMatch(path, *removal.match);
    case Removal::Kind::openFile:
      return removeOpened(path, removal.handle);
    case Removal::Kind::whateverIsNamed:
      return removeNamed(path);
  }
  return DosError::accessDenied;
}

DosError PosixHostFiles::removeMatch(const DosPath& pattern, const DirectoryEntry& entry) {
  HostLookup folder = resolver_.resolveFolder(pattern);
  if (folder.error != DosError::none) return folder.error;
  std::string byPath;
  struct stat facts;
  if (::fstatat(folder.folderHandle, nameIn(folder, entry.hostName, byPath), &facts, 0) != 0)
    return dosErrorOf(errno);
  return removeRegularFile(pattern, folder, entry.hostName, facts);
}

// Only a regular file that may be written is opened, to ask about another
// program's lock: opening a device could act on it. A file that cannot be
// opened to ask has no lock.
DosError PosixHostFiles::removeRegularFile(const DosPath& path, const HostLookup& folder,
                                           const std::string& hostName, const struct stat& facts) {
  if (!isWritableFile(facts.st_mode)) return DosError::accessDenied;
  std::string byPath;
  int handle =
      openRetrying(folder.folderHandle, nameIn(folder, hostName, byPath), openFlags(Access::read));
  if (handle >= 0) {
    bool locked = lockedByAnotherProgram(handle);
    ::close(handle);
    if (locked) return DosError::sharingViolation;
  }
  return unlinkFound(path, folder, hostName);
}

// The name is looked at with lstat(): a link is judged as the link, so a
// dangling one is found and removed, and nothing is opened but a regular
// file, to ask about its lock.
DosError PosixHostFiles::removeNamed(const DosPath& path) {
  struct stat facts;
  Found found = lookUpItself(path, facts);
  if (found.error != DosError::none) return found.error;
  if (path.components.empty() || S_ISDIR(facts.st_mode)) return DosError::accessDenied;
  HostLookup folder{DosError::none, found.folder, found.folderHandle};
  if (S_ISREG(facts.st_mode)) return removeRegularFile(path, folder, found.hostName, facts);
  return unlinkFound(path, folder, found.hostName);
}

DosError PosixHostFiles::removeOpened(const DosPath& path, int handle) {
  HostLookup folder = resolver_.resolveFolder(path);
  if (folder.error != DosError::none) return folder.error;
  OpenFile& file = openFile(handle);
  if (int failed = learnFacts(handle, file); failed != 0) return dosErrorOf(failed);
  if (!isWritableFile(file.facts->mode)) return DosError::accessDenied;
  if (lockedByAnother(handle)) return DosError::sharingViolation;
  return unlinkFound(path, folder, file.hostName);
}

// The lock of our own handle is no conflict for the question asked on it,
// and a write lock of its own shows that no other program holds one. An
// openToDelete() handle asked its question at the opening.
bool PosixHostFiles::lockedByAnother(int handle) const {
  for (const LockAnswer& answer : lockAnswers_) {
    if (answer.handle == handle) return answer.lockedByAnother;
  }
  return !locks_.holdsWriteLock(handle) && lockedByAnotherProgram(handle);
}

DosError PosixHostFiles::unlinkFound(const DosPath& path, const HostLookup& folder,
                                     const std::string& hostName) {
  int unlinked = folder.folderHandle == AT_FDCWD
                     ? ::unlinkat(AT_FDCWD, joinHostPath(folder.hostPath, hostName).c_str(), 0)
                     : ::unlinkat(folder.folderHandle, hostName.c_str(), 0);
  if (unlinked != 0) return dosErrorOf(errno);
  kept_.noteChanged(hostName);
  resolver_.noteRemoved(path, folder.hostPath, hostName);
  return DosError::none;
}

// The folder is opened afresh through the resolver's descriptor of it, so
// that the lock is on the folder that the run's names resolve to, and stays
// with the run when the resolver forgets its folders after a command.
HostFolderLock PosixHostFiles::lockFolderOf(const DosPath& path,
                                            std::chrono::milliseconds patience) {
  HostLookup folder = resolver_.resolveFolder(path);
  if (folder.error != DosError::none) return {folder.error, -1};
  HostFolderLock lock =
      folder.folderHandle == AT_FDCWD
          ? lockFolderExclusively(AT_FDCWD, std::string(folder.hostPath).c_str(), patience)
          : lockFolderExclusively(folder.folderHandle, ".", patience);
  if (lock.error == DosError::none) kept_.holdFolder(folder.hostPath, lock.handle);
  return lock;
}

void PosixHostFiles::releaseFolderLock(int handle) {
  if (handle < 0) return;
  kept_.releaseFolder(handle);
  ::close(handle);
}

HostPath PosixHostFiles::resolve(const DosPath& path) {
  struct stat facts;
  StatProbe existing(facts, 0);
  Found found = lookUpLast(path, existing);
  if (found.error != DosError::none) return {found.error, {}};
  return {DosError::none, joinHostPath(found.folder, found.hostName)};
}

// The entry itself is looked for, a link included, dangling or not: what a
// refused opening met under the name.
std::string PosixHostFiles::hostPathOf(const DosPath& path) {
  struct stat facts;
  Found found = lookUpItself(path, facts);
  if (found.error == DosError::none) return joinHostPath(found.folder, found.hostName);
  if (!found.folder.empty()) return joinHostPath(found.folder, path.components.back());
  if (path.drive != kOnlyDrive) return path.canonical;
  std::string spelt = "/";
  for (std::string_view component : path.components)
    spelt = joinHostPath(spelt, component);
  return spelt;
}

// Another program may have changed any file: what the layer kept of the
// run's own file is forgotten too.
void PosixHostFiles::distrust() {
  kept_.forget();
  resolver_.distrust();
}

void PosixHostFiles::forget() {
  kept_.forget();
  resolver_.forget();
}

std::string PosixHostFiles::currentDirectory() {
  char buffer[PATH_MAX];
  if (::getcwd(buffer, sizeof buffer) == nullptr) return {};
  return buffer;
}

std::optional<std::uint64_t> PosixHostFiles::freeSpace(const DosPath& folder) {
  HostPath found = resolve(folder);
  struct statvfs facts;
  if (found.error != DosError::none || ::statvfs(found.path.c_str(), &facts) != 0)
    return std::nullopt;
  return static_cast<std::uint64_t>(facts.f_bavail) * facts.f_frsize;
}

}  // namespace kordu::runtime
