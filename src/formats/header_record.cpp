#include "formats/header_record.h"

#include <algorithm>
#include <array>

namespace kordu::formats {
namespace {

constexpr int kToNameOffset = 36;
constexpr int kToNameWidth = 36;
// The nine widths before the last field add up to this: 36+36+72+3+4+2+2+8+23 = 186.
constexpr int kAttributeLowOffset = 186;

// Laid out once: a scan lays the header over every message it opens.
constexpr runtime::FieldLayout kHeaderLayout(kHeaderFieldWidths);
static_assert(kHeaderLayout.length() == kHeaderRecordLength);

}  // namespace

HeaderRecord defineHeaderFields(runtime::ChannelTable& channels, int channel) {
  runtime::checkLayout(channels, channel, kHeaderLayout);
  return {kHeaderLayout.field(channel, 0), kHeaderLayout.field(channel, 1),
          kHeaderLayout.field(channel, 9)};
}

runtime::Text addresseePrefix(std::string_view toName) {
  // Upper-casing goes letter by letter, so only the letters kept need it.
  return runtime::upperCase(toName.substr(0, kAreafix.size()));
}

// addresseePrefix() compared with "AREAFIX", letter by letter in place.
bool isAreafixRequest(std::string_view toName) {
  if (toName.size() < kAreafix.size()) return false;
  for (std::size_t i = 0; i < kAreafix.size(); ++i) {
    if (runtime::upperCaseByte(toName[i]) != kAreafix[i]) return false;
  }
  return true;
}

// Equality covers the whole byte: 03h, which has bit 02h set too, doesn't count.
bool carriesProcessedMarker(std::string_view attributeLow) {
  return runtime::compareText(attributeLow, runtime::byteText(kProcessedMarker)) ==
         runtime::Ordering::equal;
}

bool isProcessedRequest(std::string_view fileStart) {
  std::array<char, kHeaderRecordLength> record{};
  // A start of 100 bytes leaves byte 186 zero, so it can't pass as processed; longer input is cut
  // at 187.
  std::copy_n(fileStart.begin(), std::min(fileStart.size(), record.size()), record.begin());
  std::string_view header(record.data(), record.size());
  return isAreafixRequest(header.substr(kToNameOffset, kToNameWidth)) &&
         carriesProcessedMarker(header.substr(kAttributeLowOffset, 1));
}

}  // namespace kordu::formats
