// Finding the first of a few special bytes in a run of text, for the loops
// that copy lines and screen text: most bytes are plain, so they are looked
// at eight at a time.
#pragma once

#include <cstdint>
#include <cstring>

namespace kordu::runtime {

// Whether one of the eight bytes of `word` lies below `bound` (at most
// 80h): the classic test (x - bound * 0101..h) & ~x & 8080..h is never 0
// when one does and always 0 when none does.
constexpr bool mayHoldByteBelow(std::uint64_t word, unsigned char bound) {
  constexpr std::uint64_t kOnes = 0x0101010101010101;
  constexpr std::uint64_t kHighBits = 0x8080808080808080;
  return ((word - kOnes * bound) & ~word & kHighBits) != 0;
}

// The first byte from `start` on for which `isSpecial` holds, else `end`.
// Every special byte must lie below `bound`.
template <typename IsSpecial>
const char* findSpecialByte(const char* start, const char* end, unsigned char bound,
                            IsSpecial isSpecial) {
  const char* at = start;
  for (; end - at >= 8; at += 8) {
    std::uint64_t word;
    std::memcpy(&word, at, sizeof word);
    if (!mayHoldByteBelow(word, bound)) continue;
    for (int i = 0; i < 8; ++i) {
      if (isSpecial(at[i])) return at + i;
    }
  }
  for (; at != end; ++at) {
    if (isSpecial(*at)) return at;
  }
  return end;
}

}  // namespace kordu::runtime
