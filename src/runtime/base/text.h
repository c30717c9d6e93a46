// Texts and numbers of the run, and the operations the modes apply to them.
//
// A text is a byte string of 0 to 32767 bytes, any byte value included.
// Counters and indexes are single-precision floats that hold whole values.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

namespace kordu::runtime {

using Text = std::string;

inline constexpr std::size_t kMaxTextLength = 32767;

enum class Ordering { less, equal, greater };

// Only the bytes a to z change.
constexpr char upperCaseByte(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

// Only the bytes a to z change.
Text upperCase(std::string_view text);

// Appends upperCase(text) to `into`, without a text of its own.
void appendUpperCase(Text& into, std::string_view text);

// Raises 5 when the result would be longer than 32767 bytes.
Text joinText(std::string_view first, std::string_view second);

// Several texts joined in order; 5 when the result would be longer than
// 32767 bytes.
Text joinTexts(std::initializer_list<std::string_view> parts);

// As joinTexts(), into `into`, whose buffer serves again. No part may lie
// inside `into`.
void joinTextsInto(Text& into, std::initializer_list<std::string_view> parts);

// Raises 5 when a text of `length` bytes would be longer than 32767 bytes.
void requireTextLength(std::size_t length);

// Bytewise over unsigned values; a shorter text that agrees is the lesser.
Ordering compareText(std::string_view a, std::string_view b);

// The one-byte text holding `code`. Raises 5 outside 0 to 255.
Text byteText(int code);

// 0 to 9 for a digit, 13 "Type mismatch" for "%", 0 for anything else and for
// the empty text. A longer text is judged by its first byte.
double digitValue(std::string_view text);

// The number-to-text form: a blank or "-", then at most 7 significant digits
// in plain or exponent form (" 3", " 1E+07", " .5").
Text numberText(float number);

// The nearest whole number as a 16-bit index.
std::int16_t roundToIndex(float number);

}  // namespace kordu::runtime
