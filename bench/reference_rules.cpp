/*
 * Pure functions over names, headers and list bytes: callers read the files and pass in what they
 * got. One ASCII-only case fold serves sorting, name matching and the addressee test, so these
 * agree whatever the locale. The views handed out point into the caller's bytes or into a
 * short-lived buffer, so whoever keeps one must copy it, as listLines does.
 */
#include "reference_rules.h"

#include <algorithm>
#include <cstring>
#include <iterator>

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
    // Compared as unsigned, so that bytes from 80h up sort after the ASCII ones also where char is
    // signed.
    auto left = static_cast<unsigned char>(upperByte(a[i]));
    auto right = static_cast<unsigned char>(upperByte(b[i]));
    if (left != right) return left < right;
  }
  return a.size() < b.size();
}

bool isMessageFileName(std::string_view name) {
  std::size_t dot = name.find('.');
  // The first dot splits the name, and all behind it must be the extension: "12.MSG" passes, while
  // "0.msg", "123456789.msg" and "1.msg.msg" do not.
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
  std::vector<std::string> lines;
  forEachLine(data, [&](std::string_view line) { lines.emplace_back(line); });
  return lines;
}

void forEachLine(std::string_view data, const std::function<void(std::string_view line)>& visit) {
  data = data.substr(0, data.find(kEndOfData));
  std::string withoutNuls;
  std::size_t at = 0;
  while (at < data.size()) {
    std::size_t start = at;
    // "A", CR LF, CR LF, "B" gives the lines "A", "" and "B". The second CR stands at the very
    // start of its line; the test end > start below keeps the LF of the previous line end from
    // hiding it, which would lose the empty line.
    std::size_t end = data.find('\r', start);
    // A CR right after a LF inside the line does not end it.
    while (end != std::string_view::npos && end > start && data[end - 1] == '\n')
      end = data.find('\r', end + 1);
    if (end == std::string_view::npos) end = data.size();
    std::string_view line = data.substr(start, end - start);
    at = end;
    if (at < data.size()) ++at;  // the CR
    if (at < data.size() && data[at] == '\n') ++at;
    if (line.find('\0') == std::string_view::npos) {
      visit(line);
      continue;
    }
    withoutNuls.clear();
    std::copy_if(line.begin(), line.end(), std::back_inserter(withoutNuls),
                 [](char c) { return c != '\0'; });
    visit(withoutNuls);
  }
}

ListingJudgement judgeListingLine(std::string_view line) {
  constexpr std::size_t kNameColumns = 8;
  // Text behind column 8 has no say. "12" padded with blanks to column 8 gives 12, "1A" is no
  // message and "12%" is a failure, but "A%" is no message because its first column is judged
  // before the "%" is sought.
  std::string_view columns = line.substr(0, std::min(line.size(), kNameColumns));
  if (columns.empty()) return {};
  if (columns[0] == '%') return {ListingLine::failure, {}};
  if (columns[0] < '1' || columns[0] > '9') return {};
  if (columns.find('%') != std::string_view::npos) return {ListingLine::failure, {}};
  std::size_t digits = 1;
  while (digits < columns.size() && isDigit(columns[digits]))
    ++digits;
  if (columns.find_first_not_of(' ', digits) != std::string_view::npos) return {};
  return {ListingLine::message, columns.substr(0, digits)};
}

std::size_t appendPosition(std::string_view tail, std::size_t size) {
  // With size 300 and a tail of 128 bytes, a 1Ah at tail index 120 gives 300 - 128 + 120 = 292. A
  // longer tail is searched only in its last 128 bytes, and an empty file gives 0.
  std::size_t searched = std::min({kAppendSearchLength, size, tail.size()});
  std::size_t found = tail.substr(tail.size() - searched).find(kEndOfData);
  return found == std::string_view::npos ? size : size - searched + found;
}

std::string chooseSpelling(std::string_view name, const std::vector<std::string>& matches) {
  if (matches.empty()) return {};
  std::string upper = upperCased(name);
  // The order of the two candidates is the rule: for "marked.dat", an entry of that spelling wins
  // over "MARKED.DAT", and only without both does the smallest match in byte order count.
  for (std::string_view preferred : {name, std::string_view(upper)}) {
    if (std::find(matches.begin(), matches.end(), preferred) != matches.end()) {
      return std::string(preferred);
    }
  }
  return *std::min_element(matches.begin(), matches.end());
}

}  // namespace kordu::bench
