/*
 * Checks the glyph table that turns each of the 256 byte values into UTF-8 text for the screen. A
 * small strict decoder reduces a glyph to its code point, or to -1 when the text is not exactly
 * one character. One test runs it over the whole range to rule out control characters, the other
 * compares chosen characters with known code points.
 */
#include <gtest/gtest.h>

#include <string>

#include "runtime/screen/cp437_glyphs.h"

namespace kordu::runtime {
namespace {

// The code point of a UTF-8 text that holds exactly one; -1 otherwise.
long singleCodePoint(std::string_view bytes) {
  if (bytes.empty()) return -1;
  unsigned char lead = static_cast<unsigned char>(bytes[0]);
  // A stray continuation byte or the lead of a four-byte form gets size 0 and is rejected below.
  std::size_t size = lead < 0x80 ? 1 : (lead >> 5) == 0x06 ? 2 : (lead >> 4) == 0x0E ? 3 : 0;
  if (size == 0 || bytes.size() != size) return -1;
  // The lead's payload bits come first, then six bits from each following byte: E2 98 BA gives 2,
  // then 98h, then 263Ah.
  long point = size == 1 ? lead : size == 2 ? (lead & 0x1F) : (lead & 0x0F);
  for (std::size_t at = 1; at < size; ++at) {
    unsigned char next = static_cast<unsigned char>(bytes[at]);
    if ((next & 0xC0) != 0x80) return -1;
    point = (point << 6) | (next & 0x3F);
  }
  return point;
}

TEST(Cp437Glyphs, EveryCharacterIsOneCodePointAndNeverAControlByte) {
  for (int character = 0; character < 256; ++character) {
    SCOPED_TRACE(character);
    std::string_view glyph = cp437Glyph(static_cast<std::uint8_t>(character));
    long point = singleCodePoint(glyph);
    // A malformed glyph decodes to -1 and fails here too.
    EXPECT_GE(point, 0x20);
    EXPECT_NE(point, 0x7F);
    // In UTF-8 these are two bytes, both above 1Fh, so the byte check below would not notice them.
    EXPECT_FALSE(point >= 0x80 && point < 0xA0) << "a C1 control";
    for (char byte : glyph)
      EXPECT_GE(static_cast<unsigned char>(byte), 0x20);
  }
}

TEST(Cp437Glyphs, ShowsThePcCharacterSet) {
  struct Case {
    int character;
    long codePoint;
  };
  const Case cases[] = {
      {0x00, 0x0020}, {0x01, 0x263A}, {0x07, 0x2022}, {0x09, 0x25CB}, {0x0A, 0x25D9},
      {0x0D, 0x266A}, {0x10, 0x25B6}, {0x1A, 0x2192}, {0x1B, 0x2190}, {0x1F, 0x25BC},
      {0x20, 0x0020}, {0x41, 0x0041}, {0x7E, 0x007E}, {0x7F, 0x2302}, {0x80, 0x00C7},
      {0x9E, 0x20A7}, {0xB0, 0x2591}, {0xB3, 0x2502}, {0xC9, 0x2554}, {0xDB, 0x2588},
      {0xE1, 0x00DF}, {0xE6, 0x00B5}, {0xEA, 0x03A9}, {0xED, 0x03C6}, {0xF9, 0x2219},
      {0xFA, 0x00B7}, {0xFE, 0x25A0}, {0xFF, 0x00A0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.character);
    EXPECT_EQ(singleCodePoint(cp437Glyph(static_cast<std::uint8_t>(c.character))), c.codePoint);
  }
}

}  // namespace
}  // namespace kordu::runtime
