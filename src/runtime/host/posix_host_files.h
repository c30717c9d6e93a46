// The host layer on a POSIX file system.
//
// Names resolve through HostPathResolver, which opens a folder (O_PATH) the
// first time it is asked for and then keeps it until it forgets. In a known
// folder, opening an existing file costs one openat() when the caller's
// spelling exists (a second when only the upper-cased one does), one fstat()
// (a regular file, the read-only rule and the file's identity) and two
// fcntl(): its lock, and blocking transfers again after an open that may not
// wait. openForUpdate() costs the openat() and the lock alone; its handle
// stays non-blocking, and the fstat() waits for the first write, size or
// deletion that needs it. openToDelete() costs the openat(), the fstat() and
// one fcntl() that asks whether another program holds a lock, which the
// deletion through that handle then needs not ask again. Creating, deleting
// and searching keep the resolver's memory of the folders up to date, and a
// wildcard search leaves the index of the folder it read for the lookups
// after it. After a command, the index is kept as a hint: each open confirms
// what it gives, and a miss or an entry that is gone reads the folder afresh
// once. Every handle is close-on-exec, so a command the program runs never
// inherits the program's files.
//
// A file that the program opened for writing in the folder that the run
// holds locked (lockFolderOf()) is the run's alone while no command runs:
// after its close the layer keeps what it knew of it (its permission bits,
// its size and its last bytes, KnownFileEnd), and opening it again for
// writing costs the openat() and the lock alone (the handle keeps
// O_NONBLOCK, which a regular file does not heed), asking its size nothing
// and reading its known last bytes from memory. The processed list, opened
// once per name, so costs its first opening's calls only once. What the
// program deletes, creates or writes under that name otherwise, a command,
// and the folder lock's release drop what the layer kept.
//
// The layer keeps each handle's file position itself and reads and writes at
// it: a seek costs no system call, a read one pread(), and a write that the
// disk takes whole one pwrite(). It also keeps what it learned of the file
// (the host name, the permission bits, the size, kept up to date with the
// handle's own writes and cuts), so that asking the size costs nothing once
// the file is known, and deleting an open file costs the unlinkat(), the
// fstat() when nothing has looked at the file yet, and, unless the handle
// holds a write lock, a fcntl() that asks for another program's lock.
// Closing costs the close(), and one more fcntl() when the lock passes to
// another handle of the program on the same file.
#pragma once

#include <fcntl.h>
#include <sys/stat.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "runtime/host/host_files.h"
#include "runtime/host/host_path_resolution.h"
#include "runtime/host/kept_file.h"
#include "runtime/host/open_file_locks.h"

namespace kordu::runtime {

class PosixHostFiles : public HostFiles {
 public:
  HostOpen open(const DosPath& path, Access access) override;
  HostOpen openForUpdate(const DosPath& path) override;
  HostStatus create(const DosPath& path) override;
  HostTransfer read(int handle, std::span<char> into) override;
  HostTransfer write(int handle, std::span<const char> bytes) override;
  DosError seek(int handle, std::uint64_t offset) override;
  HostSize size(int handle) override;
  DosError truncate(int handle, std::uint64_t size) override;
  HostStatus close(int handle) override;
  DirectoryMatches findMatches(const DosPath& pattern, MatchKind kind) override;
  DosError remove(const DosPath& pattern, const DirectoryEntry& entry) override;
  // One fstat() and one lock question (F_OFD_GETLK) beside the open.
  HostOpen openToDelete(const DosPath& path) override;
  DosError removeOpened(const DosPath& path, int handle) override;
  DosError removeNamed(const DosPath& path) override;
  HostFolderLock lockFolderOf(const DosPath& path, std::chrono::milliseconds patience) override;
  void releaseFolderLock(int handle) override;
  HostPath resolve(const DosPath& path) override;
  std::string hostPathOf(const DosPath& path) override;
  void forgetResolvedNames() override;
  void distrustResolvedNames() override;
  std::string currentDirectory() override;
  std::optional<std::uint64_t> freeSpace(const DosPath& folder) override;

 private:
  struct Found {
    DosError error = DosError::none;
    std::string_view folder;      // the resolver's text (host_path_resolution.h)
    int folderHandle = AT_FDCWD;  // the resolver's descriptor of `folder`
    std::string hostName;         // of the last component; empty for the root
    int hostErrno = 0;            // behind `error`
  };
  // What the layer keeps of every handle it hands out, whatever opened it.
  struct OpenFile {
    bool open = false;
    std::uint64_t position = 0;  // where the next read or write starts
    // Learned from the file at its opening or since, and kept up to date
    // with the handle's own writes and cuts; nullopt until then.
    std::optional<FileFacts> facts;
    std::string hostName;  // as the opening found it: "12.msg"
  };
  // What openToDelete() found of another program's lock, for a deletion
  // through the handle while it is open.
  struct LockAnswer {
    int handle;
    bool lockedByAnother;
  };

  Found lookUpLast(const DosPath& path, HostProbe& probe);
  Found lookUpItself(const DosPath& path, struct stat& facts);
  Found openLast(const DosPath& path, int flags, int& handle);

  HostOpen openForReading(const DosPath& path);
  HostOpen openForWriting(const DosPath& path, Access access);
  HostOpen reopenKept(int handle, Found& found, Access access, const FileFacts& facts);
  HostOpen handOutWriter(int handle, Found& found, const FileFacts& facts);
  HostOpen refused(int handle, HostStatus status);
  HostStatus admit(int handle, Access access, struct stat& facts);
  OpenFile& trackOpened(int handle, Found& found, const std::optional<FileFacts>& facts);
  bool openElsewhere(int handle, const std::string& hostName) const;

  // The record of `handle`; the table grows to the highest handle that the
  // system gave.
  OpenFile& openFile(int handle) {
    auto index = static_cast<std::size_t>(handle);
    if (index >= openFiles_.size()) growOpenFiles(index);
    return openFiles_[index];
  }
  void growOpenFiles(std::size_t index);
  int learnFacts(int handle, OpenFile& file);
  HostStatus judgeForWriting(int handle, OpenFile& file);
  bool lockedByAnother(int handle) const;
  void forgetOpeningOf(int handle);

  HostStatus createMissing(const DosPath& path, const Found& found);
  DirectoryMatches findNamed(const DosPath& pattern, MatchKind kind);
  DirectoryMatches findByWildcards(const DosPath& pattern, std::string_view folder, MatchKind kind);
  DosError removeRegularFile(const DosPath& path, const HostLookup& folder,
                             const std::string& hostName, const struct stat& facts);
  DosError unlinkFound(const DosPath& path, const HostLookup& folder, const std::string& hostName);

  HostPathResolver resolver_;
  OpenFileLocks locks_;
  std::vector<OpenFile> openFiles_;  // by handle
  // The openForUpdate() handles whose file proved to be one that the
  // program may not write (learnFacts()).
  std::vector<int> unwritable_;
  std::vector<LockAnswer> lockAnswers_;  // of the openToDelete() handles
  KeptFile kept_;
};

}  // namespace kordu::runtime
