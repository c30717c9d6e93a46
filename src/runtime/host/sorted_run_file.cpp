/*
 * Packs entries into back-to-back records in one temporary file and reads them back run by run.
 * writeRun() gathers records into blocks, writes them at explicit offsets and notes the run's byte
 * range at the end; readers() makes one RunReader per range, which refills its own small buffer.
 * Since pread and pwrite leave the shared file position alone, the readers can be advanced in any
 * interleaving. SortedRunFile owns the descriptor and the readers only borrow it, so they must not
 * be used once it is closed.
 */
#include "runtime/host/sorted_run_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>

namespace kordu::runtime {
namespace {

// size, modification time, flags, name length; then the name.
constexpr std::size_t kRecordHead = 8 + 8 + 1 + 1;
constexpr std::size_t kMaxRecord = kRecordHead + 255;
constexpr std::size_t kReadBufferBytes = 4096;

std::string temporaryFolder() {
  const char* folder = std::getenv("TMPDIR");
  // An unset, empty or relative TMPDIR gives /tmp, so the place does not depend on the current
  // directory.
  return folder != nullptr && folder[0] == '/' ? folder : "/tmp";
}

int openUnnamedFile() {
  std::string folder = temporaryFolder();
  int handle = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  if (handle >= 0) return handle;
  std::string name = folder + "/kordu-runs-XXXXXX";
  // mkostemp writes the chosen name into `name` itself, which is why the unlink below hits the
  // right file.
  handle = ::mkostemp(name.data(), O_CLOEXEC);
  if (handle >= 0) ::unlink(name.c_str());
  return handle;
}

void appendRecord(std::string& out, const SpilledEntry& entry) {
  char head[kRecordHead];
  std::memcpy(head, &entry.size, 8);
  std::memcpy(head + 8, &entry.modifiedSeconds, 8);
  head[16] = static_cast<char>(entry.flags);
  std::size_t length = std::min<std::size_t>(entry.hostName.size(), 255);
  head[17] = static_cast<char>(length);
  out.append(head, kRecordHead);
  out.append(entry.hostName, 0, length);
}

bool writeAt(int handle, std::string_view bytes, std::uint64_t offset) {
  while (!bytes.empty()) {
    ssize_t written = ::pwrite(handle, bytes.data(), bytes.size(), static_cast<off_t>(offset));
    if (written < 0 && errno == EINTR) continue;
    // A short write goes round again with the rest; a write of 0 bytes counts as failure, or the
    // loop might never end.
    if (written <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(written));
    offset += static_cast<std::uint64_t>(written);
  }
  return true;
}

}  // namespace

SortedRunFile::SortedRunFile(SortedRunFile&& other) noexcept
    : handle_(std::exchange(other.handle_, -1)),
      size_(std::exchange(other.size_, 0)),
      runs_(std::move(other.runs_)) {}

SortedRunFile& SortedRunFile::operator=(SortedRunFile&& other) noexcept {
  // Without this test a self-assignment would close the descriptor and then keep its number.
  if (this != &other) {
    if (handle_ >= 0) ::close(handle_);
    handle_ = std::exchange(other.handle_, -1);
    size_ = std::exchange(other.size_, 0);
    runs_ = std::move(other.runs_);
  }
  return *this;
}

SortedRunFile::~SortedRunFile() {
  if (handle_ >= 0) ::close(handle_);
}

bool SortedRunFile::openFile() {
  if (handle_ < 0) handle_ = openUnnamedFile();
  return handle_ >= 0;
}

bool SortedRunFile::writeRun(std::size_t count,
                             const std::function<SpilledEntry(std::size_t)>& entryAt) {
  if (!openFile()) return false;
  constexpr std::size_t kWriteBlock = 64 * 1024;
  std::string block;
  // A block is written once it reaches 65536 bytes, so it holds at most 65535 + 273 and never has
  // to grow.
  block.reserve(kWriteBlock + kMaxRecord);
  std::uint64_t offset = size_;
  for (std::size_t index = 0; index < count; ++index) {
    appendRecord(block, entryAt(index));
    if (block.size() < kWriteBlock) continue;
    if (!writeAt(handle_, block, offset)) return false;
    offset += block.size();
    block.clear();
  }
  if (!writeAt(handle_, block, offset)) return false;
  offset += block.size();
  // Only now does the run count. After a failure above, size_ still marks the old end, and the
  // next run overwrites the partial one. A count of 0 adds an empty range, whose reader ends at
  // once without error.
  runs_.push_back(Run{size_, offset});
  size_ = offset;
  return true;
}

std::vector<SortedRunFile::RunReader> SortedRunFile::readers() const {
  std::vector<RunReader> readers;
  readers.reserve(runs_.size());
  for (const Run& run : runs_)
    readers.emplace_back(handle_, run.begin, run.end);
  return readers;
}

SortedRunFile::RunReader::RunReader(int handle, std::uint64_t begin, std::uint64_t end)
    : handle_(handle), position_(begin), end_(end) {}

// Keeps at least `wanted` unread bytes in the buffer, as far as the run has
// them.
bool SortedRunFile::RunReader::fill(std::size_t wanted) {
  std::size_t unread = buffer_.size() - taken_;
  if (unread >= wanted) return true;
  buffer_.erase(buffer_.begin(), buffer_.begin() + static_cast<std::ptrdiff_t>(taken_));
  taken_ = 0;
  // With 10 bytes unread and 18 wanted, this asks for 4096 - 10 = 4086 more; the next line stops
  // it at the run's end, so a reader never takes in bytes of the following run.
  std::size_t room = std::max(wanted, kReadBufferBytes) - unread;
  room = static_cast<std::size_t>(std::min<std::uint64_t>(room, end_ - position_));
  buffer_.resize(unread + room);
  std::size_t filled = 0;
  while (filled < room) {
    ssize_t got = ::pread(handle_, buffer_.data() + unread + filled, room - filled,
                          static_cast<off_t>(position_ + filled));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) {
      error_ = got < 0 ? errno : EIO;
      break;
    }
    filled += static_cast<std::size_t>(got);
  }
  buffer_.resize(unread + filled);
  position_ += filled;
  if (buffer_.size() >= wanted) return true;
  // What the run holds ends inside a record: the file was cut.
  if (error_ == 0 && buffer_.size() > 0) error_ = EIO;
  return false;
}

bool SortedRunFile::RunReader::next(SpilledEntry& entry) {
  if (!fill(kRecordHead)) return false;
  const char* head = buffer_.data() + taken_;
  // Unsigned, since a length such as 200 would be negative in a signed char.
  auto length = static_cast<unsigned char>(head[17]);
  if (!fill(kRecordHead + length)) return false;
  // The second fill() may have shifted or reallocated the buffer, so the earlier pointer is stale.
  head = buffer_.data() + taken_;
  std::memcpy(&entry.size, head, 8);
  std::memcpy(&entry.modifiedSeconds, head + 8, 8);
  entry.flags = static_cast<std::uint8_t>(head[16]);
  entry.hostName.assign(head + kRecordHead, length);
  taken_ += kRecordHead + length;
  return true;
}

}  // namespace kordu::runtime
