#include "runtime/host/known_file_end.h"

#include <algorithm>
#include <cstring>

namespace kordu::runtime {

// A read that ends at the file's end shows its last bytes, and a read from
// further back shows more of them than the model knows.
void KnownFileEnd::noteRead(std::uint64_t position, std::span<const char> bytes,
                            std::uint64_t size) {
  if (bytes.empty() || position + bytes.size() != size) return;
  if (bytes.size() <= length_) return;
  std::size_t kept = std::min(bytes.size(), kTailBytes);
  std::memcpy(tail_.data(), bytes.data() + bytes.size() - kept, kept);
  length_ = kept;
}

// The file's new last bytes are those written now and those the model knew
// around them; a gap that a write leaves after the old end reads as zeros.
// A write that ends before the bytes known leaves them as they are.
void KnownFileEnd::noteWrite(std::uint64_t position, std::span<const char> bytes,
                             std::uint64_t sizeBefore) {
  const std::uint64_t writeEnd = position + bytes.size();
  const std::uint64_t knownStart = sizeBefore - length_;
  if (writeEnd < knownStart) return;
  const std::uint64_t sizeAfter = std::max(sizeBefore, writeEnd);
  const std::uint64_t start = std::max(std::min(position, knownStart),
                                       sizeAfter - std::min<std::uint64_t>(sizeAfter, kTailBytes));
  std::array<char, kTailBytes> next;
  auto at = [&](std::uint64_t offset) { return next.data() + (offset - start); };
  auto length = [](std::uint64_t from, std::uint64_t to) {
    return static_cast<std::size_t>(to > from ? to - from : 0);
  };
  const std::uint64_t oldFrom = std::max(start, knownStart);
  if (sizeBefore > oldFrom)
    std::memcpy(at(oldFrom), tail_.data() + (oldFrom - knownStart), length(oldFrom, sizeBefore));
  const std::uint64_t gapFrom = std::max(start, sizeBefore);
  const std::uint64_t writtenFrom = std::max(start, position);
  if (writtenFrom > gapFrom) std::memset(at(gapFrom), 0, length(gapFrom, writtenFrom));
  if (writeEnd > writtenFrom)
    std::memcpy(at(writtenFrom), bytes.data() + (writtenFrom - position),
                length(writtenFrom, writeEnd));
  length_ = static_cast<std::size_t>(sizeAfter - start);
  std::memcpy(tail_.data(), next.data(), length_);
}

bool KnownFileEnd::read(std::uint64_t position, std::span<char> into, std::uint64_t size,
                        std::size_t& count) const {
  const std::uint64_t knownStart = size - length_;
  if (length_ == 0 || position < knownStart || position > size) return false;
  count = static_cast<std::size_t>(std::min<std::uint64_t>(into.size(), size - position));
  std::memcpy(into.data(), tail_.data() + (position - knownStart), count);
  return true;
}

}  // namespace kordu::runtime
