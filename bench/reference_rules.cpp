#include "reference_rules.h"

#include <algorithm>
#include <cstring>

namespace kordu::bench {
namespace {

char upperByte(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

bool isDigit(char c) {
  return c >= '0' && c <= '9';
}

}  // namespace

std::string upperCased(std::string_view text) {
  std::string result(text);
  std::transform(result.begin(), result.end(), result.begin(), upperByte);
  return result;
}

bool listsBefore(std::string_view a, std::string_view b) {
  std::size_t common = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < common; ++i) {
    auto left = static_cast<unsigned char>(upperByte(a[i]));
    auto right = static_cast<unsigned char>(upperByte(b[i]));
    if (left != right) return left < right;
  }
  return a.size() < b.size();
}

bool isMessageFileName(std::string_view name) {
  std::size_t dot = name.find('.');
  if (dot == std::string_view::npos || dot == 0 || dot > 8) return false;
  std::string_view base = name.substr(0, dot);
  if (base[0] == '0' || !std::all_of(base.begin(), base.end(), isDigit)) return false;
  return upperCased(name.substr(dot + 1)) == "MSG";
}

bool isRequest(const MessageHeader& header) {
  return upperCased(std::string_view(header.bytes + kToNameOffset, 7)) == "AREAFIX";
}

bool carriesMarker(const MessageHeader& header) {
  return header.bytes[kMarkerOffset] == kProcessedMarker;
}

std::vector<std::string> listLines(std::string_view data) {
  data = data.substr(0, data.find(kEndOfData));
  std::vector<std::string> lines;
  std::size_t at = 0;
  while (at < data.size()) {
    std::string line;
    bool afterLineFeed = false;
    for (; at < data.size(); ++at) {
      char c = data[at];
      if (c == '\r' && !afterLineFeed) break;
      afterLineFeed = c == '\n';
      if (c != '\0') line += c;
    }
    if (at < data.size()) ++at;  // the CR
    if (at < data.size() && data[at] == '\n') ++at;
    lines.push_back(std::move(line));
  }
  return lines;
}

std::size_t appendPosition(std::string_view tail, std::size_t size) {
  std::size_t searched = std::min({kAppendSearchLength, size, tail.size()});
  std::size_t found = tail.substr(tail.size() - searched).find(kEndOfData);
  return found == std::string_view::npos ? size : size - searched + found;
}

std::string chooseSpelling(std::string_view name, const std::vector<std::string>& matches) {
  if (matches.empty()) return {};
  std::string upper = upperCased(name);
  for (std::string_view preferred : {name, std::string_view(upper)}) {
    if (std::find(matches.begin(), matches.end(), preferred) != matches.end()) {
      return std::string(preferred);
    }
  }
  return *std::min_element(matches.begin(), matches.end());
}

}  // namespace kordu::bench
