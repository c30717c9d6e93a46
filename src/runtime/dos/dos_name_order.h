// The one order of names in listings, deletions and case-insensitive lookup.
#pragma once

#include <string_view>

namespace kordu::runtime {

// Compares the upper-cased forms (a to z only) byte by byte, as unsigned
// values: negative, zero or positive.
int compareUpperCased(std::string_view a, std::string_view b);

// DOS order: by upper-cased name, and names that differ only in case by
// their own bytes, so that the order is fixed.
bool dosNameBefore(std::string_view a, std::string_view b);

}  // namespace kordu::runtime
