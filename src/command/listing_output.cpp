#include "command/listing_output.h"

#include <unistd.h>

#include <span>

#include "runtime/base/write_all.h"
#include "runtime/host/host_files.h"

namespace kordu::command {
namespace {

// A block that the disk takes only in part is taken back, so that the file
// ends with the last whole block. Every block ends with a whole line: the
// scan that reads the listing never meets the first digits of a cut name
// ("12" of "123      MSG") as a message number of its own.
bool writeToHostFile(runtime::HostFiles& host, int handle, std::string_view bytes) {
  runtime::HostSize before = host.size(handle);
  runtime::HostTransfer transfer =
      host.write(handle, std::span<const char>(bytes.data(), bytes.size()));
  bool whole = transfer.error == runtime::DosError::none && transfer.count == bytes.size();
  if (!whole && transfer.count > 0 && before.error == runtime::DosError::none)
    host.truncate(handle, before.size);
  return whole;
}

}  // namespace

ListingOutput::ListingOutput(runtime::HostFiles& host, int hostHandle)
    : host_(host), hostHandle_(hostHandle) {
  pending_.reserve(kBlockBytes + 256);
}

ListingOutput::~ListingOutput() {
  finish();
}

void ListingOutput::writeFullBlocks() {
  if (pending_.size() >= kBlockBytes) writePending();
}

bool ListingOutput::finish() {
  if (finished_) return !failed_;
  finished_ = true;
  writePending();
  if (hostHandle_ >= 0 && host_.close(hostHandle_) != runtime::DosError::none) {
    failed_ = true;
  }
  return !failed_;
}

void ListingOutput::writePending() {
  if (!failed_ && !pending_.empty()) {
    bool written = hostHandle_ >= 0 ? writeToHostFile(host_, hostHandle_, pending_)
                                    : runtime::writeAll(STDOUT_FILENO, pending_);
    failed_ = !written;
  }
  pending_.clear();
}

}  // namespace kordu::command
