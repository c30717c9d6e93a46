// The host layer on a POSIX file system.
//
// Names resolve through HostPathResolver, inside the folders it keeps open
// until it forgets them (host_path_resolution.h). Every handle is
// close-on-exec, so a command that the program runs never inherits the
// program's files.
//
// The kinds of opening: for reading and for writing, the file is judged at
// once (a regular file, the read-only rule for writing, another program's
// lock), and the blocking handle holds its own lock (open_file_locks.h). For
// records, the lock is taken and the file judged when the handle is first
// written, sized or deleted through. To delete, the file is judged as for
// reading, no lock is taken, and another program's is asked about once,
// which a deletion through the handle then goes by. A file that
// the program opens for writing in the folder that the run holds locked
// (lockFolderOf()) is the run's alone while no command runs: the layer keeps
// what it knew of it at its close and opens it again from that (KeptFile).
//
// The layer keeps each handle's file position itself and reads and writes at
// it, and keeps what it learned of the file (its permission bits and its
// size, up to date with the handle's own writes and cuts), from which it
// answers the size. Creating, deleting and searching keep the resolver's
// folders up to date; a wildcard search leaves the index of the folder it
// read for the lookups after it. After a command the index is only a hint:
// each opening confirms what it gives, and a miss or an entry that is gone
// has the folder read afresh once.
#pragma once

#include <fcntl.h>
#include <sys/stat.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "runtime/host/folder_memory.h"
#include "runtime/host/host_files.h"
#include "runtime/host/host_path_resolution.h"
#include "runtime/host/kept_file.h"
#include "runtime/host/open_file_locks.h"

namespace kordu::runtime {

// The host layer and what it remembers of the folders within a run: the
// run reaches the second as a FolderMemory.
class PosixHostFiles : public HostFiles, public FolderMemory {
 public:
  HostOpen open(const DosPath& path, Opening opening) override;
  HostStatus create(const DosPath& path) override;
  HostTransfer read(int handle, std::span<char> into) override;
  HostTransfer write(int handle, std::span<const char> bytes) override;
  DosError seek(int handle, std::uint64_t offset) override;
  HostSize size(int handle) override;
  DosError truncate(int handle, std::uint64_t size) override;
  HostStatus close(int handle) override;
  DirectoryMatches findMatches(const DosPath& pattern, MatchKind kind) override;
  DosError remove(const DosPath& path, const Removal& removal) override;
  HostFolderLock lockFolderOf(const DosPath& path, std::chrono::milliseconds patience) override;
  void releaseFolderLock(int handle) override;
  HostPath resolve(const DosPath& path) override;
  std::string hostPathOf(const DosPath& path) override;
  std::string currentDirectory() override;
  std::optional<std::uint64_t> freeSpace(const DosPath& folder) override;

  void distrust() override;
  void forget() override;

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
  HostOpen openForRecords(const DosPath& path);
  HostOpen openToDelete(const DosPath& path);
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
  DosError removeMatch(const DosPath& pattern, const DirectoryEntry& entry);
  DosError removeOpened(const DosPath& path, int handle);
  DosError removeNamed(const DosPath& path);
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
