#include "scan/listing_filter.h"

namespace kordu::scan {
namespace {

bool isDigit(const runtime::Text& column) {
  return column.size() == 1 && column[0] >= '0' && column[0] <= '9';
}

// Lines that name another message through stray digits ("2A5", "1 2") are
// not taken: opening 25.msg or 12.msg instead could delete a request that
// this scan has just marked.
bool continuesNumber(bool& inBlanks, const runtime::Text& column) {
  if (!inBlanks && isDigit(column)) return true;
  if (column.empty() || column == " ") {
    inBlanks = true;
    return true;
  }
  return false;
}

}  // namespace

std::optional<runtime::Text> messageFileNameOf(const runtime::Text& listingLine) {
  double first = runtime::digitValue(runtime::substring(listingLine, 1, 1));
  if (!(first > 0 && first <= 9)) return std::nullopt;

  runtime::Text MessageNumber;
  bool isNumber = true;
  bool inBlanks = false;
  for (int column = 1; column <= kNameColumns; ++column) {
    runtime::Text character = runtime::substring(listingLine, column, 1);
    runtime::digitValue(character);
    if (isDigit(character)) MessageNumber += character;
    isNumber = isNumber && continuesNumber(inBlanks, character);
  }
  if (!isNumber) return std::nullopt;
  return runtime::joinText(MessageNumber, ".msg");
}

}  // namespace kordu::scan
