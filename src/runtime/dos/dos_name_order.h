// The one order of names in listings, deletions and case-insensitive lookup.
#pragma once

#include <cstdint>
#include <string_view>

namespace kordu::runtime {

// Compares the upper-cased forms (a to z only) byte by byte, as unsigned
// values: negative, zero or positive.
int compareUpperCased(std::string_view a, std::string_view b);

// DOS order: by upper-cased name, and names that differ only in case by
// their own bytes, so that the order is fixed.
bool dosNameBefore(std::string_view a, std::string_view b);

// The first 8 upper-cased bytes of a name (fewer padded with zero bytes,
// which no name holds) as one number: of two names whose keys differ, the
// one with the smaller key comes first in DOS order, so that sorting many
// names compares two numbers where it would compare two strings. Names
// with equal keys are ordered by dosNameBefore().
std::uint64_t dosOrderKey(std::string_view name);

}  // namespace kordu::runtime
