// The host faults that a test injects, written as data: which operation
// fails, on which file, and what it then reports.
//
//   FaultPlan plan;
//   plan.fail(HostOperation::close, "marked.dat", runtime::DosError::writeFault, EIO);
//   plan.fillDisk("1.msg");
//   InjectedHostFiles host(plan);
//
// A file is named by its last name component, in any letter case.
// Operations on a handle (read, write, seek, size, truncate, close, and
// remove through an open handle) fail for the handle that an opening of that
// file gave. currentDirectory fails for the name "*": the working directory
// is then unknown; freeSpace names the folder whose free space goes untold;
// lockFolder names the file whose folder is locked ("marked.dat").
//
// A fault hits every call of its operation on its file, or with atCall()
// only the n-th one: "the first opening of 1.msg finds nothing, the next
// one finds the file".
#pragma once

#include <cerrno>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/host/host_files.h"

namespace kordu::testing {

// The operations of the host layer that a fault can make fail.
enum class HostOperation : std::uint8_t {
  open,  // also an opening for update or to delete
  create,
  read,
  write,
  seek,
  size,
  truncate,
  close,
  findMatches,
  remove,  // by name, as found, or through an open handle
  resolve,
  currentDirectory,
  freeSpace,
  lockFolder,
};

// The name of an operation as parseFaults() reads it and a test prints it.
std::string_view operationName(HostOperation operation);

struct InjectedFault {
  HostOperation operation = HostOperation::open;
  std::string fileName;  // upper-cased: "MARKED.DAT"
  runtime::DosError error = runtime::DosError::generalFailure;
  bool shortWrite = false;  // a write takes fewer bytes than it is given
  int hostErrno = 0;        // the host's errno beside the error; 0 for none
  // With shortWrite: the bytes the disk still takes of the file; nullopt
  // when each write takes the first half of its bytes.
  std::optional<std::uint64_t> roomBytes;
  // Only the n-th call (from 1) of the operation on the file; 0: every call.
  int callNumber = 0;
  // The call throws std::bad_alloc, as memory that runs out does.
  bool outOfMemory = false;

  bool operator==(const InjectedFault&) const = default;
};

class FaultPlan {
 public:
  // `operation` on `fileName` reports `error`, with `hostErrno` beside it
  // where the operation reports one (open, create, write, close).
  FaultPlan& fail(HostOperation operation, std::string_view fileName, runtime::DosError error,
                  int hostErrno = 0);
  // Writes to `fileName` fall short, as on a full disk, and report
  // `hostErrno` as the reason: each takes the first half of its bytes, or,
  // with `roomBytes`, the disk takes that many bytes of the file's writes
  // (0: none) and every write past them falls short.
  FaultPlan& fillDisk(std::string_view fileName, int hostErrno = ENOSPC,
                      std::optional<std::uint64_t> roomBytes = std::nullopt);
  // `operation` on `fileName` finds no memory left: it throws std::bad_alloc.
  FaultPlan& runOutOfMemory(HostOperation operation, std::string_view fileName);
  // The fault added last hits only the `callNumber`-th call (from 1) of its
  // operation on its file.
  FaultPlan& atCall(int callNumber);

  // The first fault of `operation` on `upperName`, the upper-cased last
  // name component, that hits its `callNumber`-th call (from 1); nullptr
  // when there is none.
  const InjectedFault* faultFor(HostOperation operation, std::string_view upperName,
                                int callNumber) const;
  const std::vector<InjectedFault>& faults() const { return faults_; }

 private:
  std::vector<InjectedFault> faults_;
};

// The plan written as "OPERATION NAME ERROR [ERRNO]", several separated by
// ";": "write 1.msg full; remove 3.msg 31; close msg.txt 31 EIO". OPERATION
// is a HostOperation by its name, ERROR a DOS error value or "full" (a
// fillDisk()), ERRNO an errno by its name ("EIO"). nullopt when the text is
// malformed or names an operation or an errno that the plan does not know.
std::optional<FaultPlan> parseFaults(std::string_view text);

}  // namespace kordu::testing
