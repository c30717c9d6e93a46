// The POSIX host layer with the faults of a FaultPlan injected on named
// files, for tests under host errors that no real disk can be made to show.
//
// It is the one host layer double of the tests: unit tests build it with a
// FaultPlan over a real temporary folder, and kordu-with-faults from
// KORDU_INJECTED_FAULTS (parseFaults()). It can also wait for a folder lock
// less long than the program asks, so that a test of giving up does not
// wait the program's full minute, and it records how long the program asked
// to wait. C:'s current directory can be placed anywhere, so that a run in
// the test's own process works in a temporary folder without a chdir().
#pragma once

#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "runtime/host/host_files.h"
#include "runtime/host/posix_host_files.h"
#include "support/fault_plan.h"

namespace kordu::testing {

// One call of the host layer as the double met it: the operation and the
// upper-cased last name of the file it was on ("*" for currentDirectory).
struct HostCall {
  HostOperation operation;
  std::string fileName;

  bool operator==(const HostCall&) const = default;
};

// The host layer and the memory of its folders, as the program's own is.
class InjectedHostFiles : public runtime::HostFiles, public runtime::FolderMemory {
 public:
  explicit InjectedHostFiles(FaultPlan plan = {}) : plan_(std::move(plan)) {}

  // Waits at most `patience` for a folder lock, whatever the program asks.
  void shortenFolderLockPatience(std::chrono::milliseconds patience) {
    folderLockPatience_ = patience;
  }
  // The patience that each lockFolderOf() call asked for, in order.
  const std::vector<std::chrono::milliseconds>& askedFolderLockPatience() const {
    return askedPatience_;
  }
  // What currentDirectory() answers from now on ("/tmp/kordu-test-x"): C:'s
  // current directory for the DosNames made after it. A fault on
  // currentDirectory still makes it unknown.
  void placeCurrentDirectory(std::string hostFolder) {
    placedCurrentDirectory_ = std::move(hostFolder);
  }

  runtime::HostOpen open(const runtime::DosPath& path, runtime::Opening opening) override;
  runtime::HostStatus create(const runtime::DosPath& path) override;
  runtime::HostTransfer read(int handle, std::span<char> into) override;
  runtime::HostTransfer write(int handle, std::span<const char> bytes) override;
  runtime::DosError seek(int handle, std::uint64_t offset) override;
  runtime::HostSize size(int handle) override;
  runtime::DosError truncate(int handle, std::uint64_t size) override;
  runtime::HostStatus close(int handle) override;
  runtime::DirectoryMatches findMatches(const runtime::DosPath& pattern,
                                        runtime::MatchKind kind) override;
  runtime::DosError remove(const runtime::DosPath& path, const runtime::Removal& removal) override;
  runtime::HostFolderLock lockFolderOf(const runtime::DosPath& path,
                                       std::chrono::milliseconds patience) override;
  void releaseFolderLock(int handle) override { real_.releaseFolderLock(handle); }
  runtime::HostPath resolve(const runtime::DosPath& path) override;
  std::string hostPathOf(const runtime::DosPath& path) override { return real_.hostPathOf(path); }
  void distrust() override { real_.distrust(); }
  void forget() override { real_.forget(); }

  // Every call that a fault could have hit, in order: a run recorded once
  // tells which calls a sweep can fail one at a time (FaultPlan::atCall()
  // with the call's number among the calls of its operation on its file).
  const std::vector<HostCall>& calls() const { return calls_; }

  // The files (upper-cased last names) that were deleted by name while a
  // handle of this layer still held them open: a program that deletes what
  // it holds open itself would be refused on DOS, and leaks the handle here.
  const std::vector<std::string>& removedWhileOpen() const { return removedWhileOpen_; }
  std::string currentDirectory() override;
  std::optional<std::uint64_t> freeSpace(const runtime::DosPath& folder) override;

 private:
  // The fault that hits this call, which is counted and recorded.
  const InjectedFault* faultFor(HostOperation operation, const std::string& upperName);
  const InjectedFault* faultFor(HostOperation operation, const runtime::DosPath& path);
  const InjectedFault* faultForHandle(HostOperation operation, int handle);
  std::optional<runtime::HostOpen> refusedOpening(const runtime::DosPath& path);
  runtime::HostOpen noted(const runtime::DosPath& path, runtime::HostOpen opened);
  void noteRemovalByName(const std::string& upperName);
  runtime::DosError removeMatch(const runtime::DosPath& path, const runtime::DirectoryEntry& entry);
  runtime::DosError removeOpened(const runtime::DosPath& path, int handle);
  runtime::DosError removeNamed(const runtime::DosPath& path);
  runtime::HostTransfer writeShort(int handle, std::span<const char> bytes,
                                   const InjectedFault& fault);

  FaultPlan plan_;
  std::vector<HostCall> calls_;
  std::map<std::pair<HostOperation, std::string>, int> callCounts_;
  std::vector<std::string> removedWhileOpen_;
  std::map<int, std::string> openNames_;             // handle to upper-cased file name
  std::map<std::string, std::uint64_t> bytesTaken_;  // by a disk with room, by file name
  std::optional<std::chrono::milliseconds> folderLockPatience_;
  std::vector<std::chrono::milliseconds> askedPatience_;
  std::optional<std::string> placedCurrentDirectory_;
  runtime::PosixHostFiles real_;
};

}  // namespace kordu::testing
