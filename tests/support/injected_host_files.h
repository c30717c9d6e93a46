// The POSIX host layer with faults injected on named files, for a kordu that
// end-to-end tests run under host errors no real disk can be made to show.
//
// A fault names an operation, a file (its last name component, any letter
// case) and what the operation then reports: a DOS error value, or "full",
// a write that takes only the first half of its bytes, as a full disk does;
// then, optionally, the host's errno beside it by its name ("EIO"), which
// open, create, write and close report (a "full" write reports ENOSPC
// unless it names another).
// Operations on a handle (read, write, seek, size, truncate, close, and
// remove through an open handle) fail for the handle that open() gave for
// that file. "currentDirectory * ERROR" makes the working directory unknown;
// "freeSpace FOLDER ERROR" leaves the free space of that folder untold.
//
// It is the one host layer double of the tests: unit tests build it with a
// list of faults, and kordu-with-faults from KORDU_INJECTED_FAULTS. It can
// also wait for a folder lock less long than the program asks, so that a
// test of giving up does not wait the program's full minute.
#pragma once

#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/host/host_files.h"
#include "runtime/host/posix_host_files.h"

namespace kordu::testing {

struct InjectedFault {
  std::string operation;  // "open", "create", "read", "write", "seek", "size", "truncate",
                          // "close", "findMatches", "remove", "resolve",
                          // "currentDirectory", "freeSpace"
  std::string fileName;   // upper-cased: "MARKED.DAT"
  runtime::DosError error = runtime::DosError::generalFailure;
  bool shortWrite = false;
  int hostErrno = 0;
};

// Faults written as "OPERATION NAME ERROR [ERRNO]", several separated by
// ";": "write 1.msg full; remove 3.msg 31; close msg.txt 31 EIO". nullopt
// when the text is malformed or names an errno the double does not know.
std::optional<std::vector<InjectedFault>> parseFaults(std::string_view text);

class InjectedHostFiles : public runtime::HostFiles {
 public:
  explicit InjectedHostFiles(std::vector<InjectedFault> faults = {}) : faults_(std::move(faults)) {}

  // Adds a fault from now on.
  void inject(InjectedFault fault) { faults_.push_back(std::move(fault)); }
  // Waits at most `patience` for a folder lock, whatever the program asks.
  void shortenFolderLockPatience(std::chrono::milliseconds patience) {
    folderLockPatience_ = patience;
  }

  runtime::HostOpen open(const runtime::DosPath& path, runtime::Access access) override;
  runtime::HostOpen openForUpdate(const runtime::DosPath& path) override;
  runtime::HostStatus create(const runtime::DosPath& path) override;
  runtime::HostTransfer read(int handle, std::span<char> into) override;
  runtime::HostTransfer write(int handle, std::span<const char> bytes) override;
  runtime::DosError seek(int handle, std::uint64_t offset) override;
  runtime::HostSize size(int handle) override;
  runtime::DosError truncate(int handle, std::uint64_t size) override;
  runtime::HostStatus close(int handle) override;
  runtime::DirectoryMatches findMatches(const runtime::DosPath& pattern,
                                        runtime::MatchKind kind) override;
  runtime::DosError remove(const runtime::DosPath& pattern,
                           const runtime::DirectoryEntry& entry) override;
  runtime::DosError removeOpened(const runtime::DosPath& path, int handle) override;
  runtime::DosError removeNamed(const runtime::DosPath& path) override;
  runtime::HostFolderLock lockFolderOf(const runtime::DosPath& path,
                                       std::chrono::milliseconds patience) override;
  void releaseFolderLock(int handle) override { real_.releaseFolderLock(handle); }
  runtime::HostPath resolve(const runtime::DosPath& path) override;
  std::string hostPathOf(const runtime::DosPath& path) override { return real_.hostPathOf(path); }
  void forgetResolvedNames() override { real_.forgetResolvedNames(); }
  std::string currentDirectory() override;
  std::optional<std::uint64_t> freeSpace(const runtime::DosPath& folder) override;

 private:
  const InjectedFault* faultFor(std::string_view operation, std::string_view fileName) const;
  const InjectedFault* faultForHandle(std::string_view operation, int handle) const;
  runtime::HostOpen noted(const runtime::DosPath& path, runtime::HostOpen opened);

  std::vector<InjectedFault> faults_;
  std::map<int, std::string> openNames_;  // handle to upper-cased file name
  std::optional<std::chrono::milliseconds> folderLockPatience_;
  runtime::PosixHostFiles real_;
};

}  // namespace kordu::testing
