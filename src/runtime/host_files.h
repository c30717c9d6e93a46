// The host layer: DOS file services on a POSIX file system.
//
// Resolves DOS paths onto host paths component by component, case-
// insensitively (exact spelling, then upper case, then the one entry whose
// upper-cased name matches, the first in byte order when several do), and
// reports DOS error values, never failure codes: the channel layer maps them.
// HostFiles is the seam where tests inject host faults.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "runtime/dos_path.h"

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
  cannotMakeDirectoryEntry = 0x52,
};

enum class Access { read, write, readWrite };

struct HostOpen {
  DosError error = DosError::none;
  int handle = -1;
};

struct HostTransfer {
  DosError error = DosError::none;
  std::size_t count = 0;  // a write of fewer bytes than asked: the disk is full
};

struct HostSize {
  DosError error = DosError::none;
  std::uint64_t size = 0;
};

// One entry of a folder whose host name fits DOS's 8.3 form.
struct DirectoryEntry {
  Text hostName;   // as on the host: "12.msg"
  Text baseName;   // upper-cased, without padding: "12"
  Text extension;  // upper-cased, without the dot: "MSG"
  bool isDirectory = false;
  bool readOnly = false;
  std::uint64_t size = 0;
  std::int64_t modifiedSeconds = 0;  // seconds since the epoch
};

enum class MatchKind {
  filesOnly,             // normal and read-only files, as deletion finds them
  filesAndDirectories,   // as the directory listing shows them
};

struct DirectoryMatches {
  DosError error = DosError::none;
  std::vector<DirectoryEntry> entries;  // sorted by upper-cased name
};

class HostFiles {
 public:
  virtual ~HostFiles() = default;

  // Opens an existing file. Opening for writing a file without any write
  // permission bit is refused with accessDenied, also for root; a conflicting
  // lock held by another process gives sharingViolation.
  virtual HostOpen open(const DosPath& path, Access access) = 0;
  // Creates a missing file with the spelling of the path, normal attributes,
  // and closes it again.
  virtual DosError create(const DosPath& path) = 0;
  virtual HostTransfer read(int handle, std::span<char> into) = 0;
  virtual HostTransfer write(int handle, std::span<const char> bytes) = 0;
  virtual DosError seek(int handle, std::uint64_t offset) = 0;
  virtual HostSize size(int handle) = 0;
  virtual DosError close(int handle) = 0;
  // The entries of the folder named by all but the last component that
  // match the last component as a DOS pattern ("*" fills its field, "?"
  // matches one character or the padding). fileNotFound when none match,
  // pathNotFound when the folder does not exist.
  virtual DirectoryMatches findMatches(const DosPath& pattern, MatchKind kind) = 0;
  // Deletes one file found by findMatches() in the folder of `pattern`.
  virtual DosError remove(const DosPath& pattern, const DirectoryEntry& entry) = 0;
};

// The host layer in use; the POSIX one unless a test installed another.
HostFiles& hostFiles();

// Installs `files` as the host layer (nullptr: the POSIX one again).
void setHostFiles(HostFiles* files);

}  // namespace kordu::runtime
