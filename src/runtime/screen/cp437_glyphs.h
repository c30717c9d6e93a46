// How the PC's built-in character set (code page 437) looks on a Unicode
// terminal.
#pragma once

#include <cstdint>
#include <string_view>

namespace kordu::runtime {

// The UTF-8 bytes of the glyph that `character` shows on the PC screen: the
// first choice of the Linux console's code page 437 table, except that 00h
// shows as a blank. Never holds a byte below 20h or 7Fh.
std::string_view cp437Glyph(std::uint8_t character);

}  // namespace kordu::runtime
