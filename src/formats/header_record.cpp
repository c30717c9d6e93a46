#include "formats/header_record.h"

namespace kordu::formats {
namespace {

constexpr int kToNameOffset = 36;
constexpr int kToNameWidth = 36;
constexpr int kAttributeLowOffset = 186;

}  // namespace

HeaderRecord defineHeaderFields(runtime::Channels& channels, int channel) {
  std::vector<runtime::Field> fields = channels.defineFields(channel, kHeaderFieldWidths);
  return {fields[0], fields[1], fields[9]};
}

runtime::Text addresseePrefix(const runtime::Text& toName) {
  // Upper-casing goes letter by letter, so only the letters kept need it.
  return runtime::upperCase(std::string_view(toName).substr(0, kAreafix.size()));
}

bool isAreafixRequest(const runtime::Text& toName) {
  return runtime::compareText(addresseePrefix(toName), kAreafix) == runtime::Ordering::equal;
}

bool carriesProcessedMarker(const runtime::Text& attributeLow) {
  return runtime::compareText(attributeLow, runtime::byteText(kProcessedMarker)) ==
         runtime::Ordering::equal;
}

bool isProcessedRequest(std::string_view fileStart) {
  runtime::Text record(fileStart.substr(0, kHeaderRecordLength));
  record.resize(kHeaderRecordLength, '\0');
  return isAreafixRequest(record.substr(kToNameOffset, kToNameWidth)) &&
         carriesProcessedMarker(record.substr(kAttributeLowOffset, 1));
}

}  // namespace kordu::formats
