// Stored netmail messages for tests: a 190-byte header and a text.
#pragma once

#include <cstdint>
#include <string>

namespace kordu::testing {

struct MessageFields {
  std::string from = "Sysop Tester";
  std::string to = "AREAFIX";
  std::string subject = "password";
  std::uint8_t attributeLow = 0x00;   // byte 186
  std::uint8_t attributeHigh = 0x01;  // byte 187
  std::string text = "%LIST\r---\r";
};

// The bytes of a message file: FTS-0001 header fields, then the text and NUL.
std::string messageBytes(const MessageFields& fields);

}  // namespace kordu::testing
