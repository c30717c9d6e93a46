#include <gtest/gtest.h>

#include <string>

#include "runtime/base/byte_search.h"

namespace kordu::runtime {
namespace {

bool isLineEnd(char byte) {
  return byte == '\r' || byte == '\n';
}

// Each special byte at each place in and around two words of eight, among
// plain bytes of every kind: printable, above 7Fh, and below the bound but
// not special (01h, 0Bh).
TEST(ByteSearch, FindsTheFirstSpecialByteWhereverItStands) {
  const std::string fillers[] = {std::string(20, 'x'), std::string(20, '\xFF'),
                                 std::string(20, '\x80'),
                                 "\x01\x0B\x01\x0B\x01\x0B\x01\x0B\x01"
                                 "\x0B\x01\x0B\x01\x0B\x01\x0B\x01\x0B"};
  for (const std::string& filler : fillers) {
    for (char special : {'\r', '\n'}) {
      for (std::size_t place = 0; place < filler.size(); ++place) {
        std::string text = filler;
        text[place] = special;
        if (place + 3 < text.size()) text[place + 3] = '\r';
        const char* found =
            findSpecialByte(text.data(), text.data() + text.size(), 0x0E, isLineEnd);
        EXPECT_EQ(found - text.data(), static_cast<std::ptrdiff_t>(place))
            << "filler " << static_cast<int>(static_cast<unsigned char>(filler[0])) << ", place "
            << place;
      }
    }
    const char* none =
        findSpecialByte(filler.data(), filler.data() + filler.size(), 0x0E, isLineEnd);
    EXPECT_EQ(none, filler.data() + filler.size());
  }
}

}  // namespace
}  // namespace kordu::runtime
