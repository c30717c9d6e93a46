// What the openings of the three kinds of channels share. Each opening
// checks in the order that DOS programs rely on: the name, then the channel,
// then the host.
#pragma once

#include <utility>

#include "runtime/base/failure.h"
#include "runtime/channels/channel.h"
#include "runtime/channels/channel_table.h"
#include "runtime/channels/dos_error_to_failure.h"
#include "runtime/dos/dos_path.h"
#include "runtime/host/host_files.h"

namespace kordu::runtime {

// The handle of an opening that has not gone through yet: closed when the
// opening fails, unless the channel took it over (release()).
class PendingHandle {
 public:
  PendingHandle(HostFiles& host, int handle) : host_(host), handle_(handle) {}
  ~PendingHandle() {
    if (handle_ >= 0) host_.close(handle_);
  }
  PendingHandle(const PendingHandle&) = delete;
  PendingHandle& operator=(const PendingHandle&) = delete;
  int handle() const { return handle_; }
  int release() { return std::exchange(handle_, -1); }

 private:
  HostFiles& host_;
  int handle_;
};

// Whether the host refused the opening: the file's permissions, or another
// program's sharing or lock.
inline bool refusedAccess(DosError error) {
  return error == DosError::accessDenied || error == DosError::sharingViolation ||
         error == DosError::lockViolation;
}

// Opens through `open`; a missing file is created, closed and opened again
// once, and the errors of that second open are judged as the first's. A file
// that another program stored under the name between the two is opened as
// found, as if the first open had found it: it is never emptied.
template <typename Open>
HostOpen openCreatingMissing(HostFiles& host, const DosPath& path, Open open) {
  HostOpen opened = open();
  if (opened.error != DosError::fileNotFound) return opened;
  DosError created = host.create(path).error;
  if (created != DosError::none && created != DosError::fileExists)
    raiseFailure(creationFailure(created));
  return open();
}

// Makes the buffers of `channel` ready for `kind` and opens it in the table
// on the handle, which it takes over; `channel` takes `path` over as
// ChannelTable::occupy() says. A lack of memory for the buffers is 7: the
// handle is still pending then, and closes as in any failed opening.
void fillChannel(ChannelTable& channels, Channel& channel, ChannelKind kind, DosPath& path,
                 PendingHandle& handle, int recordLength);

}  // namespace kordu::runtime
