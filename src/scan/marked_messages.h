// The message files whose marker this scan has written.
//
// A listing can name one file twice (host names that differ only in letter
// case), and the second time it must not be taken for one that an earlier
// run marked. The names are "N.msg" with a message number of up to eight
// digits, so the set holds one bit per number, in pages of 4096 numbers that
// exist only where a number was marked: a scan of 100,000 messages keeps a
// few kilobytes, however many requests it marks.
#pragma once

#include <bitset>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string_view>

#include "runtime/base/text.h"

namespace kordu::scan {

class MarkedMessages {
 public:
  void insert(std::string_view messageFileName);
  bool contains(std::string_view messageFileName) const;

 private:
  static constexpr std::uint32_t kNumbersPerPage = 4096;
  using Page = std::bitset<kNumbersPerPage>;

  // The number of a name "N.msg"; nothing for any other name.
  static std::optional<std::uint32_t> numberOf(std::string_view messageFileName);

  std::map<std::uint32_t, Page> pages_;
  std::set<runtime::Text, std::less<>> otherNames_;  // names that are not "N.msg"
};

}  // namespace kordu::scan
