/*
 * Keeps a numbered message name as one bit in a page and any other name as text, with both methods
 * choosing the store through the same parse, so that a name is looked up where it was put.
 */
#include "scan/marked_messages.h"

namespace kordu::scan {
namespace {

constexpr std::string_view kMessageExtension = ".msg";
constexpr std::size_t kMaxDigits = 8;

}  // namespace

std::optional<std::uint32_t> MarkedMessages::numberOf(std::string_view messageFileName) {
  if (!messageFileName.ends_with(kMessageExtension)) return std::nullopt;
  std::string_view digits = messageFileName.substr(0, messageFileName.size() - 4);
  // A leading zero would give two names one number.
  if (digits.empty() || digits.size() > kMaxDigits || digits.front() == '0') return std::nullopt;
  std::uint32_t number = 0;
  for (char digit : digits) {
    if (digit < '0' || digit > '9') return std::nullopt;
    // Cannot overflow: eight digits reach at most 99,999,999.
    number = number * 10 + static_cast<std::uint32_t>(digit - '0');
  }
  return number;
}

void MarkedMessages::insert(std::string_view messageFileName) {
  if (std::optional<std::uint32_t> number = numberOf(messageFileName)) {
    // 105000 sets bit 2600 of page 25; the page is created when it is missing.
    pages_[*number / kNumbersPerPage].set(*number % kNumbersPerPage);
  } else {
    otherNames_.emplace(messageFileName);
  }
}

bool MarkedMessages::contains(std::string_view messageFileName) const {
  std::optional<std::uint32_t> number = numberOf(messageFileName);
  if (!number) return otherNames_.contains(messageFileName);
  // Uses find() so that a lookup creates no page.
  auto page = pages_.find(*number / kNumbersPerPage);
  return page != pages_.end() && page->second.test(*number % kNumbersPerPage);
}

}  // namespace kordu::scan
