// The host layer: DOS file services on a POSIX file system.
//
// Resolves DOS paths onto host paths component by component, case-
// insensitively (exact spelling, then upper case, then the one entry whose
// upper-cased name matches, the first in byte order when several do), and
// reports DOS error values, never failure codes: the channel layer maps them.
// HostFiles is the one way the program reaches the host's file system, and
// the seam where tests inject host faults.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "runtime/dos/dos_path.h"
#include "runtime/host/directory_entry_list.h"

namespace kordu::runtime {

// DOS error values as DOS would report them for the host's errors.
enum class DosError : std::uint8_t {
  none = 0,
  fileNotFound = 2,
  pathNotFound = 3,
  tooManyOpenFiles = 4,
  accessDenied = 5,
  insufficientMemory = 8,
  writeProtected = 19,
  unknownUnit = 20,
  driveNotReady = 21,
  dataError = 23,
  sectorNotFound = 27,
  outOfPaper = 28,
  writeFault = 29,
  readFault = 30,
  generalFailure = 31,
  sharingViolation = 32,
  lockViolation = 33,
  fileExists = 80,
  cannotMakeDirectoryEntry = 0x52,
};

// How a file is opened.
enum class Opening {
  read,
  write,
  readWrite,
  // Reading and writing a file's records: the file itself (a regular file,
  // the read-only rule) is judged when the handle is first written, sized
  // or deleted through, so that a file which readWrite refuses opens, and
  // its first write is refused as a write on a handle opened for reading is.
  records,
  // Reading, to look at the file before deleting it through the handle: the
  // opening takes no lock of its own and asks once about another program's.
  // A write lock refuses it (sharingViolation, as reading does); a read
  // lock, which reading may share, makes the deletion through the handle a
  // sharingViolation.
  toDelete,
};

// What remove() takes away. Made by theMatch(), theOpenFile() or
// whateverIsNamed().
struct Removal {
  enum class Kind { match, openFile, whateverIsNamed };
  Kind kind = Kind::whateverIsNamed;
  const DirectoryEntry* match = nullptr;  // Kind::match
  int handle = -1;                        // Kind::openFile
};

// The calls that make, open, write and close a file report the host's own
// errno beside the DOS error (`hostErrno`), so that a program can say why in
// the host's words: the errno of the failing system call, EACCES for what
// the layer refuses by its own rules (a read-only file, one that is no
// regular file), and for a write that fell short the errno that stopped it
// (ENOSPC). 0 when the call did not fail or the layer knows no errno.
struct HostOpen {
  DosError error = DosError::none;
  int handle = -1;
  int hostErrno = 0;
};

struct HostTransfer {
  DosError error = DosError::none;
  std::size_t count = 0;  // a write of fewer bytes than asked: the disk is full
  int hostErrno = 0;
};

struct HostStatus {
  DosError error = DosError::none;
  int hostErrno = 0;
};

struct HostSize {
  DosError error = DosError::none;
  std::uint64_t size = 0;
};

enum class MatchKind {
  filesOnly,            // normal and read-only files, as deletion finds them
  filesAndDirectories,  // as the directory listing shows them
};

struct DirectoryMatches {
  DosError error = DosError::none;
  DirectoryEntryList entries;  // sorted by upper-cased name
  // Behind an error other than fileNotFound: the host's errno, as for a
  // folder that could not be read to its end (EIO, EOVERFLOW).
  int hostErrno = 0;
};

struct HostFolderLock {
  DosError error = DosError::none;
  int handle = -1;  // for releaseFolderLock(); -1 when no lock is held
};

struct HostPath {
  DosError error = DosError::none;
  std::string path;  // "/fido/netmail/12.msg"
};

class HostFiles {
 public:
  virtual ~HostFiles() = default;

  // Opens an existing regular file; anything else (a folder, a FIFO, a
  // device) is refused with accessDenied without waiting on it. Opening for
  // writing a file without any write permission bit is refused with
  // accessDenied, also for root, and so is opening a symbolic link at the
  // last component for writing: what is written is never reached through a
  // link (its errno is ELOOP). Reading follows links. A conflicting lock
  // held by another process gives sharingViolation. While the handle is
  // open, it holds a lock of its own (shared for reading, exclusive for
  // writing) that shows others the file in use; Opening::toDelete holds
  // none.
  virtual HostOpen open(const DosPath& path, Opening opening) = 0;
  // Creates a missing file with the spelling of the path, normal attributes,
  // and closes it again. The file is made new or not at all: whatever stands
  // under the name by then in any spelling the lookup finds (a file another
  // program stored meanwhile, a symbolic link, dangling or not, a folder) is
  // left as it is, and the answer is fileExists. A file that the process's
  // file mode creation mask would leave without any write permission bit is
  // read-only, which the program could not write: it is removed again at
  // once and the creation refused with accessDenied.
  virtual HostStatus create(const DosPath& path) = 0;
  virtual HostTransfer read(int handle, std::span<char> into) = 0;
  virtual HostTransfer write(int handle, std::span<const char> bytes) = 0;
  virtual DosError seek(int handle, std::uint64_t offset) = 0;
  // The file's size, as the handle's own writes and cuts left it.
  virtual HostSize size(int handle) = 0;
  // Cuts the file back to `size` bytes.
  virtual DosError truncate(int handle, std::uint64_t size) = 0;
  virtual HostStatus close(int handle) = 0;
  // The entries of the folder named by all but the last component that
  // match the last component as a DOS pattern ("*" fills its field, "?"
  // matches one character or the padding). fileNotFound when none match,
  // pathNotFound when the folder does not exist. A folder that cannot be
  // read to its end, or an entry of it that cannot be looked at but has not
  // gone, is an error of its own (the host's errno beside it), never
  // fewer matches.
  virtual DirectoryMatches findMatches(const DosPath& pattern, MatchKind kind) = 0;
  // Deletes what `removal` names for `path`:
  // - theMatch(entry): one file that findMatches() found in the folder of
  //   `path`;
  // - theOpenFile(handle): the file open as `handle`, which an opening of
  //   `path` gave, judged on the open file rather than by finding it again;
  //   the handle stays open;
  // - whateverIsNamed(): whatever stands under the name that `path` gives,
  //   found as open() finds a name, without opening it and without
  //   following a link: a regular file, a symbolic link itself (dangling or
  //   not), a FIFO, a socket or a device node; fileNotFound (pathNotFound for
  //   a missing folder) when nothing has the name.
  // A symbolic link is deleted itself, never the file it names. accessDenied
  // for a read-only file (also for root) or a folder, sharingViolation while
  // another program holds a lock on it.
  virtual DosError remove(const DosPath& path, const Removal& removal) = 0;
  // Takes an exclusive lock on the folder that holds the last component of
  // `path` (the folder that open() looks that component up in), waiting up
  // to `patience` while another program holds it. The lock is on the folder
  // itself, so no file is made in it; the program holds it until
  // releaseFolderLock() or its end, and a command it runs does not inherit
  // it. sharingViolation when the lock stayed held all along; any other
  // error (pathNotFound for a missing folder) when the folder cannot be
  // opened or locked at all. No lock is held after an error.
  virtual HostFolderLock lockFolderOf(const DosPath& path, std::chrono::milliseconds patience) = 0;
  // Gives up the lock that lockFolderOf() gave as `handle`.
  virtual void releaseFolderLock(int handle) = 0;
  // The host path of an existing entry, resolved as open() resolves it.
  virtual HostPath resolve(const DosPath& path) = 0;
  // The host path that `path` stands for, to name it to a person: that of
  // the entry found in any spelling (a link itself, not what it names), else
  // the folder found and the last component as spelt, else every component
  // as spelt. It decides nothing.
  virtual std::string hostPathOf(const DosPath& path) = 0;
  // The process's working directory as a host path ("/var/spool/fido");
  // empty when the host cannot tell it.
  virtual std::string currentDirectory() = 0;
  // The bytes free for the program on the file system that holds `folder`
  // (a folder's canonical path); nullopt when the host cannot tell.
  virtual std::optional<std::uint64_t> freeSpace(const DosPath& folder) = 0;
};

inline Removal theMatch(const DirectoryEntry& entry) {
  return {Removal::Kind::match, &entry, -1};
}
inline Removal theOpenFile(int handle) {
  return {Removal::Kind::openFile, nullptr, handle};
}
inline Removal whateverIsNamed() {
  return {Removal::Kind::whateverIsNamed, nullptr, -1};
}

}  // namespace kordu::runtime
