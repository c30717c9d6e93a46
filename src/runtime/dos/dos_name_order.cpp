/*
 * Ranks names by their upper-cased bytes. The full comparison and the numeric key both go through
 * upperByte, so they agree on the rank of a byte.
 */
#include "runtime/dos/dos_name_order.h"

#include <algorithm>
#include <cstring>

#include "runtime/base/text.h"

namespace kordu::runtime {
namespace {

unsigned char upperByte(char c) {
  return static_cast<unsigned char>(upperCaseByte(c));
}

}  // namespace

int compareUpperCased(std::string_view a, std::string_view b) {
  std::size_t common = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < common; ++i) {
    // Sorting a folder compares mostly names that share their first bytes.
    if (a[i] == b[i]) continue;
    int difference = upperByte(a[i]) - upperByte(b[i]);
    if (difference != 0) return difference;
  }
  // When one name begins the other, the shorter comes first: "AB" before "abc".
  if (a.size() == b.size()) return 0;
  return a.size() < b.size() ? -1 : 1;
}

bool dosNameBefore(std::string_view a, std::string_view b) {
  int order = compareUpperCased(a, b);
  // "A.TXT" and "a.txt" tie above, and their own bytes then put "A.TXT" first.
  return order != 0 ? order < 0 : a < b;
}

std::uint64_t dosOrderKey(std::string_view name) {
  char bytes[8] = {};
  std::memcpy(bytes, name.data(), std::min<std::size_t>(name.size(), sizeof bytes));
  std::uint64_t key = 0;
  // The first byte ends up highest, so "ab" gives 4142000000000000h.
  for (char byte : bytes)
    key = key << 8 | upperByte(byte);
  return key;
}

}  // namespace kordu::runtime
