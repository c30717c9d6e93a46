/*
 * Gathers listing text in memory and sends it to standard output or a host file, remembering the
 * first fault. Callers append to pending(), offer full blocks after each entry, and must call
 * finish() to send the rest and learn the result.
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

OutputFault writeToHostFile(runtime::HostFiles& host, int handle, std::string_view bytes) {
  runtime::HostTransfer transfer =
      host.write(handle, std::span<const char>(bytes.data(), bytes.size()));
  if (transfer.error != runtime::DosError::none) return OutputFault::writeError;
  // A short count without an error is taken as a full disk: 65,000 of 65,536 bytes accepted gives
  // diskFull.
  return transfer.count == bytes.size() ? OutputFault::none : OutputFault::diskFull;
}

}  // namespace

ListingOutput::ListingOutput(runtime::HostFiles& host, int hostHandle)
    : host_(host), hostHandle_(hostHandle) {
  // The extra 256 bytes hold the line that carries the text past a block, so the buffer need not
  // grow for it.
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
    fault_ = hostHandle_ >= 0 ? writeToHostFile(host_, hostHandle_, pending_)
                              : writeToStandardOutput(pending_);
  }
  // Cleared after a fault too, so a long listing that can no longer be written does not pile up in
  // memory.
  pending_.clear();
}

}  // namespace kordu::command
