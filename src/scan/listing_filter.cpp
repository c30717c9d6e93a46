#include "scan/listing_filter.h"

#include "runtime/base/failure.h"

namespace kordu::scan {
namespace {

bool isDigit(char column) {
  return column >= '0' && column <= '9';
}

// Whether a number's judgement refuses one of the name columns: of all the
// bytes it refuses only "%" (digitValue in runtime/base/text.h).
bool refusesAColumn(std::string_view columns) {
  return columns.find('%') != std::string_view::npos;
}

}  // namespace

// Lines that name another message through stray digits ("2A5", "1 2") are
// not taken: opening 25.msg or 12.msg instead could delete a request that
// this scan has just marked.
std::optional<runtime::Text> messageFileNameOf(const runtime::Text& listingLine) {
  std::string_view columns = std::string_view(listingLine).substr(0, kNameColumns);
  double first = runtime::digitValue(columns.substr(0, 1));
  if (!(first > 0 && first <= 9)) return std::nullopt;
  // Every name column is judged as a number would be, so a "%" among them
  // fails the line whatever stands around it.
  if (refusesAColumn(columns)) runtime::raiseFailure(runtime::FailureCode::typeMismatch);
  std::size_t digits = 1;  // the first column holds 1-9
  while (digits < columns.size() && isDigit(columns[digits]))
    ++digits;
  std::string_view number = columns.substr(0, digits);
  std::string_view rest = columns.substr(number.size());
  if (rest.find_first_not_of(' ') != std::string_view::npos) return std::nullopt;
  // At most eight digits: far inside a text's length, so it is not checked.
  runtime::Text name(number);
  name += ".msg";
  return name;
}

}  // namespace kordu::scan
