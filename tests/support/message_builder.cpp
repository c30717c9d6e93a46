/*
 * Builds a message by writing fields at fixed offsets over a header of zero bytes, so whatever is
 * not set stays zero.
 */
#include "support/message_builder.h"

namespace kordu::testing {
namespace {

void putField(std::string& bytes, std::size_t offset, std::size_t width, const std::string& text) {
  // As many bytes are replaced as are put in, so later offsets stay valid. Text of 40 characters
  // is cut to a width of 36 and leaves no closing NUL.
  bytes.replace(offset, std::min(width, text.size()), text.substr(0, width));
}

}  // namespace

std::string messageBytes(const MessageFields& fields) {
  std::string bytes(190, '\0');
  putField(bytes, 0, 36, fields.from);
  putField(bytes, 36, 36, fields.to);
  putField(bytes, 72, 72, fields.subject);
  // The date takes 19 characters, so the field's last byte stays NUL.
  putField(bytes, 144, 20, "22 Dec 26  15:30:00");
  bytes[166] = 1;  // destNode
  bytes[168] = 2;  // origNode
  bytes[172] = 5;  // origNet
  bytes[174] = 5;  // destNet
  bytes[186] = static_cast<char>(fields.attributeLow);
  bytes[187] = static_cast<char>(fields.attributeHigh);
  bytes += fields.text;
  bytes += '\0';
  return bytes;
}

}  // namespace kordu::testing
