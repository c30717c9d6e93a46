// A set of byte values, for the character tests that every name passes
// through once per character: one look-up instead of a search of a list.
#pragma once

#include <array>
#include <string_view>

namespace kordu::runtime {

class ByteSet {
 public:
  // The bytes of `members`, and with `controlBytes` every byte below 20h.
  constexpr ByteSet(std::string_view members, bool controlBytes) {
    for (std::size_t byte = 0; byte < 0x20; ++byte)
      members_[byte] = controlBytes;
    for (char member : members)
      members_[static_cast<unsigned char>(member)] = true;
  }

  constexpr bool contains(char c) const { return members_[static_cast<unsigned char>(c)]; }

 private:
  std::array<bool, 256> members_{};
};

}  // namespace kordu::runtime
