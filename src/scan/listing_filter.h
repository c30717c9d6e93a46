// Which listing lines name a numbered message, and that message's file name.
#pragma once

#include <optional>

#include "runtime/base/text.h"

namespace kordu::scan {

inline constexpr int kNameColumns = 8;

// The message file name ("105.msg") when the name columns 1 to 8 of
// `listingLine` hold a message number: a digit 1 to 9, then only digits,
// then only blanks up to column 8 or the end of the line. Every name column
// is judged, so a "%" among them raises 13 "Type mismatch".
std::optional<runtime::Text> messageFileNameOf(const runtime::Text& listingLine);

}  // namespace kordu::scan
