// Opening the three kinds of channels, in the order of checks that DOS
// programs rely on: the name, then the channel, then the host.
#include <algorithm>
#include <array>
#include <new>
#include <utility>

#include "runtime/channels/channels.h"
#include "runtime/channels/dos_error_to_failure.h"
#include "runtime/dos/dos_path.h"

namespace kordu::runtime {
namespace {

constexpr std::uint64_t kEndOfTextSearch = 128;
constexpr char kEndOfText = 0x1A;

bool refusedAccess(DosError error) {
  return error == DosError::accessDenied || error == DosError::sharingViolation ||
         error == DosError::lockViolation;
}

// Closes a handle of a failed opening unless the opening went through.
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

// A file that refuses reading and writing is opened for writing, else for
// reading: a read-only file opens, and only a later write fails. The first
// opening leaves judging the file to its first write, so that a message
// that is only read costs no look at the file.
HostOpen openForRecords(HostFiles& host, const DosPath& path) {
  HostOpen opened = openCreatingMissing(host, path, [&] { return host.openForUpdate(path); });
  if (!refusedAccess(opened.error)) return opened;
  opened = host.open(path, Access::write);
  if (opened.error == DosError::none) return opened;
  return host.open(path, Access::read);
}

// Appending needs to read the end of the file: one that opens for writing
// only is refused all the same.
HostOpen openForAppending(HostFiles& host, const DosPath& path) {
  HostOpen opened =
      openCreatingMissing(host, path, [&] { return host.open(path, Access::readWrite); });
  if (!refusedAccess(opened.error)) return opened;
  HostOpen writeOnly = host.open(path, Access::write);
  if (writeOnly.error != DosError::none) return writeOnly;
  host.close(writeOnly.handle);
  raiseFailure(FailureCode::pathFileAccessError);
}

void checkTransfer(DosError error) {
  if (error != DosError::none) raiseFailure(transferFailure(error));
}

// Where appending starts: on the first 1Ah in the last 128 bytes, else at
// the end. The file is never shortened.
std::uint64_t appendPosition(HostFiles& host, int handle) {
  HostSize size = host.size(handle);
  checkTransfer(size.error);
  if (size.size == 0) return 0;
  std::uint64_t start = size.size - std::min(size.size, kEndOfTextSearch);
  checkTransfer(host.seek(handle, start));
  std::array<char, kEndOfTextSearch> buffer;
  // Only what the file holds is asked for: one read, without a second one
  // that finds the end.
  std::span<char> tail = std::span(buffer).first(static_cast<std::size_t>(size.size - start));
  std::size_t filled = 0;
  while (filled < tail.size()) {
    HostTransfer read = host.read(handle, tail.subspan(filled));
    checkTransfer(read.error);
    if (read.count == 0) break;
    filled += read.count;
  }
  auto endOfText = std::find(tail.begin(), tail.begin() + filled, kEndOfText);
  if (endOfText == tail.begin() + filled) return size.size;
  return start + static_cast<std::uint64_t>(endOfText - tail.begin());
}

// Fills in the channel; a lack of memory for its buffers is 7. The channel
// takes `path` over, and `path` gets the channel's earlier name, whose
// buffers then serve the next name made into it.
void fillChannel(Channel& channel, ChannelKind kind, DosPath& path, PendingHandle& handle,
                 int recordLength) {
  try {
    if (kind == ChannelKind::recordAccess) {
      // A message channel opens again with the same length: only cleared.
      auto length = static_cast<std::size_t>(recordLength);
      if (channel.record.size() == length)
        std::fill(channel.record.begin(), channel.record.end(), '\0');
      else
        channel.record.assign(length, '\0');
    } else {
      std::size_t size = kind == ChannelKind::lineInput ? kLineInputBufferSize : kLineBufferSize;
      if (channel.bufferSize < size) {
        channel.buffer = std::make_unique_for_overwrite<char[]>(size);
        channel.bufferSize = size;
      }
    }
  } catch (const std::bad_alloc&) {
    channel.reset();
    raiseFailure(FailureCode::outOfMemory);
  }
  swap(channel.path, path);
  channel.kind = kind;
  channel.recordLength = recordLength;
  channel.handle = handle.release();
  channel.open = true;
}

}  // namespace

DosPath& Channels::checkedName(const Text& fileName) {
  if (fileName.empty()) raiseFailure(FailureCode::badFileNameOrNumber);
  if (FailureCode refusal = names_.check(fileName, name_); refusal != FailureCode::none)
    raiseFailure(refusal);
  if (name_.hasWildcards) raiseFailure(FailureCode::badFileName);
  return name_;
}

DosPath& Channels::checkedNameInFolder(const DosFolder& folder, std::string_view name) {
  if (name.empty()) raiseFailure(FailureCode::badFileNameOrNumber);
  if (FailureCode refusal = folder.pathOf(name, name_); refusal != FailureCode::none)
    raiseFailure(refusal);
  if (name_.hasWildcards) raiseFailure(FailureCode::badFileName);
  return name_;
}

void Channels::openInput(const Text& fileName, int channel) {
  DosPath& path = checkedName(fileName);
  Channel& slot = requireClosedChannel(channel);
  HostOpen opened = host_.open(path, Access::read);
  if (opened.error != DosError::none) raiseFailure(openingFailure(opened.error, true));
  PendingHandle handle(host_, opened.handle);
  fillChannel(slot, ChannelKind::lineInput, path, handle, 0);
  ++openCount_;
}

void Channels::openRandom(const Text& fileName, int channel, int recordLength) {
  openRandomAt(checkedName(fileName), channel, recordLength);
}

void Channels::openRandomInFolder(const DosFolder& folder, std::string_view name, int channel,
                                  int recordLength) {
  openRandomAt(checkedNameInFolder(folder, name), channel, recordLength);
}

void Channels::openRandomAt(DosPath& path, int channel, int recordLength) {
  Channel& slot = requireClosedChannel(channel);
  if (recordLength <= 0 || recordLength > kMaxRecordLength)
    raiseFailure(FailureCode::illegalFunctionCall);
  HostOpen opened = openForRecords(host_, path);
  if (opened.error != DosError::none) raiseFailure(openingFailure(opened.error, false));
  PendingHandle handle(host_, opened.handle);
  fillChannel(slot, ChannelKind::recordAccess, path, handle, recordLength);
  ++openCount_;
}

void Channels::openAppend(const Text& fileName, int channel) {
  DosPath& path = checkedName(fileName);
  Channel& slot = requireClosedChannel(channel);
  if (isOpenOnAnyChannel(path.canonical)) raiseFailure(FailureCode::fileAlreadyOpen);
  HostOpen opened = openForAppending(host_, path);
  if (opened.error != DosError::none) raiseFailure(openingFailure(opened.error, false));
  PendingHandle handle(host_, opened.handle);
  checkTransfer(host_.seek(handle.handle(), appendPosition(host_, handle.handle())));
  fillChannel(slot, ChannelKind::lineAppend, path, handle, 0);
  ++openCount_;
}

}  // namespace kordu::runtime
