// Where a listing goes: standard output, or the file that ">" named, opened
// through the host layer.
//
// Lines are gathered in one large buffer and written out in big blocks: a
// listing of 100,000 entries takes a hundred writes, not 100,000.
#pragma once

#include <cstddef>

#include "runtime/base/text.h"
#include "runtime/host/host_files.h"

namespace kordu::command {

// Why a listing did not go out whole.
enum class OutputFault {
  none,
  diskFull,    // the host took fewer bytes than it was given
  writeError,  // the host reported an error
};

class ListingOutput {
 public:
  static constexpr std::size_t kBlockBytes = 64 * 1024;

  // A file opened for writing through `host`, which stays the caller's to
  // close; standard output for a negative handle.
  ListingOutput(runtime::HostFiles& host, int hostHandle);
  ListingOutput(const ListingOutput&) = delete;
  ListingOutput& operator=(const ListingOutput&) = delete;

  // The pending text; lines are appended to it directly.
  runtime::Text& pending() { return pending_; }

  // Writes the pending text out once it has grown to a block; called after
  // whole lines only, so that every block ends with a line end.
  void writeFullBlocks();

  // Writes what is pending. False when any write fell short or failed:
  // nothing is written after the first fault, whose kind fault() tells.
  bool finish();
  OutputFault fault() const { return fault_; }
  // The host's errno of a fault in a file (ENOSPC for a full disk), 0 when
  // the host told none.
  int hostErrno() const { return hostErrno_; }

 private:
  void writePending();
  void writeToHostFile();

  runtime::HostFiles& host_;
  int hostHandle_ = -1;
  OutputFault fault_ = OutputFault::none;
  int hostErrno_ = 0;
  runtime::Text pending_;
};

}  // namespace kordu::command
