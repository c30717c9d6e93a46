/*
 * Turns host names and wildcard patterns into the same 11-character layout, so that matching
 * compares them position by position. A host name that does not fit is refused, while a pattern is
 * cut to the field widths and never refused. Both are split at their first dot and upper-cased by
 * the same function, which makes matches ignore case.
 */
#include "runtime/dos/dos_wildcard.h"

#include <algorithm>

#include "runtime/base/byte_set.h"

namespace kordu::runtime {
namespace {

// Also every byte below 20h.
constexpr ByteSet kNotInShortNames(" \"*+,./:;<=>?[\\]|", true);

// Copies one field of a name, upper-cased and blank-padded to `width`.
bool copyNameField(std::string_view text, char* field, std::size_t width) {
  if (text.size() > width) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (kNotInShortNames.contains(text[i])) return false;
    field[i] = upperCaseByte(text[i]);
  }
  std::fill(field + text.size(), field + width, ' ');
  return true;
}

// Copies one field of a pattern: "*" turns the rest of the field into "?".
void copyPatternField(std::string_view text, char* field, std::size_t width) {
  std::fill(field, field + width, ' ');
  for (std::size_t i = 0; i < width && i < text.size(); ++i) {
    if (text[i] == '*') {
      // Whatever follows the star is ignored: a base of "1*2" gives "1" and seven "?".
      std::fill(field + i, field + width, '?');
      return;
    }
    field[i] = upperCaseByte(text[i]);
  }
}

}  // namespace

std::optional<ShortNameFields> shortNameOf(std::string_view hostName) {
  // With "a.b.c" the extension becomes "b.c", which fits the width but is refused for its dot.
  std::size_t dot = hostName.find('.');
  std::string_view base = hostName.substr(0, dot);
  std::string_view extension =
      dot == std::string_view::npos ? std::string_view{} : hostName.substr(dot + 1);
  // Tells "12." from "12": both have an empty extension, but only the second is accepted.
  bool dotAtEnd = dot != std::string_view::npos && extension.empty();
  if (base.empty() || dotAtEnd) return std::nullopt;
  ShortNameFields fields;
  if (!copyNameField(base, fields.data(), kBaseNameWidth)) return std::nullopt;
  if (!copyNameField(extension, fields.data() + kBaseNameWidth, kExtensionWidth))
    return std::nullopt;
  return fields;
}

DosPattern::DosPattern(std::string_view component) {
  std::size_t dot = component.find('.');
  std::string_view base = component.substr(0, dot);
  std::string_view extension =
      dot == std::string_view::npos ? std::string_view{} : component.substr(dot + 1);
  copyPatternField(base, fields_.data(), kBaseNameWidth);
  copyPatternField(extension, fields_.data() + kBaseNameWidth, kExtensionWidth);
}

bool DosPattern::matches(const ShortNameFields& name) const {
  for (std::size_t i = 0; i < fields_.size(); ++i) {
    // "1?.MSG" matches "1.MSG", whose second position holds a blank.
    if (fields_[i] != '?' && fields_[i] != name[i]) return false;
  }
  return true;
}

}  // namespace kordu::runtime
