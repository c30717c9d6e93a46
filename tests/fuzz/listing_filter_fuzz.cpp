// The listing filter over any line: it takes exactly the lines whose name
// columns hold a message number, names that message, and fails only on a
// "%" in the columns it judges.
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "runtime/base/failure.h"
#include "scan/listing_filter.h"

namespace {

constexpr std::size_t kNameColumns = 8;

bool isDigit(char c) {
  return c >= '0' && c <= '9';
}

// Column 1 is judged alone first; the other name columns only after a
// digit 1 to 9 there.
bool raisesTypeMismatch(std::string_view line) {
  if (line.empty()) return false;
  if (line[0] == '%') return true;
  if (line[0] < '1' || line[0] > '9') return false;
  return line.substr(0, kNameColumns).find('%') != std::string_view::npos;
}

std::optional<std::string> expectedName(std::string_view line) {
  std::string_view columns = line.substr(0, kNameColumns);
  if (columns.empty() || columns[0] < '1' || columns[0] > '9') return std::nullopt;
  std::size_t digits = 0;
  while (digits < columns.size() && isDigit(columns[digits]))
    ++digits;
  if (columns.find_first_not_of(' ', digits) != std::string_view::npos) return std::nullopt;
  return std::string(columns.substr(0, digits)) + ".msg";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string line(reinterpret_cast<const char*>(data), size);
  std::optional<std::string> name;
  try {
    name = kordu::scan::messageFileNameOf(line);
  } catch (const kordu::runtime::Failure& failure) {
    if (failure.code() != kordu::runtime::FailureCode::typeMismatch || !raisesTypeMismatch(line))
      std::abort();
    return 0;
  }
  if (raisesTypeMismatch(line) || name != expectedName(line)) std::abort();
  return 0;
}
