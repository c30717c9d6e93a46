// DOS's 8.3 short form of host names, and DOS wildcard patterns over it.
//
// Matching works per field, as DOS's own directory search does: the base is
// padded with blanks to 8 characters and the extension to 3, "?" matches any
// character or the padding, and "*" fills the rest of its field with "?".
// So "*" matches only names without an extension, while "*.*" matches all.
#pragma once

#include <array>
#include <optional>
#include <string_view>

#include "runtime/base/text.h"

namespace kordu::runtime {

inline constexpr std::size_t kBaseNameWidth = 8;
inline constexpr std::size_t kExtensionWidth = 3;

// A name as its 11 padded, upper-cased fields: "12      MSG".
using ShortNameFields = std::array<char, kBaseNameWidth + kExtensionWidth>;

// The fields of a host name that fits 8.3: a base of 1 to 8 characters, at
// most one ".", an extension of up to 3 characters, no dot at either end, and
// no blank or other character that DOS forbids in names. nullopt for any
// other name: it is left out of listings and wildcard matches.
std::optional<ShortNameFields> shortNameOf(std::string_view hostName);

class DosPattern {
 public:
  // `component` is the last component of a name: "*.MSG", "12.msg", "?2".
  // A field longer than its width is cut, as DOS cuts it.
  explicit DosPattern(std::string_view component);

  bool matches(const ShortNameFields& name) const;

 private:
  ShortNameFields fields_;
};

}  // namespace kordu::runtime
