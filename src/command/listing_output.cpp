/*
 * Gathers text in pending_ and sends it to a host file or standard output, remembering the first
 * fault. Callers may go on appending after a fault and ask finish() once at the end.
 */
#include "command/listing_output.h"

#include <unistd.h>

#include <span>

#include "runtime/base/write_all.h"

namespace kordu::command {
namespace {

OutputFault writeToStandardOutput(std::string_view bytes) {
  return runtime::writeAll(STDOUT_FILENO, bytes) ? OutputFault::none : OutputFault::writeError;
}

}  // namespace

ListingOutput::ListingOutput(runtime::HostFiles& host, int hostHandle)
    : host_(host), hostHandle_(hostHandle) {
  pending_.reserve(kBlockBytes + 256);
}

void ListingOutput::writeFullBlocks() {
  if (pending_.size() >= kBlockBytes) writePending();
}

bool ListingOutput::finish() {
  writePending();
  return fault_ == OutputFault::none;
}

void ListingOutput::writePending() {
  if (fault_ == OutputFault::none && !pending_.empty()) {
    if (hostHandle_ >= 0) {
      writeToHostFile();
    } else {
      fault_ = writeToStandardOutput(pending_);
    }
  }
  // Cleared after a fault too, so that a long listing that can no longer be written does not pile
  // up in memory.
  pending_.clear();
}

void ListingOutput::writeToHostFile() {
  runtime::HostTransfer transfer =
      host_.write(hostHandle_, std::span<const char>(pending_.data(), pending_.size()));
  if (transfer.error != runtime::DosError::none) {
    fault_ = OutputFault::writeError;
  } else if (transfer.count != pending_.size()) {
    // Fewer bytes taken without an error: 65536 given and 40000 taken ends as diskFull.
    fault_ = OutputFault::diskFull;
  }
  if (fault_ != OutputFault::none) hostErrno_ = transfer.hostErrno;
}

}  // namespace kordu::command
