// The number form over every float: a sign place, then at most 7
// significant digits in plain or exponent form, within half a unit of the
// seventh digit of the number.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "runtime/base/text.h"

namespace {

void require(bool holds) {
  if (!holds) std::abort();
}

bool isDigit(char c) {
  return c >= '0' && c <= '9';
}

// The significant digits of a plain ("120", ".05", "1.5") or exponent
// ("1.5E+07") form; -1 when the form is neither.
int significantDigits(const std::string& form) {
  std::size_t exponent = form.find('E');
  std::string mantissa = form.substr(0, exponent);
  if (exponent != std::string::npos) {
    std::string power = form.substr(exponent + 1);
    bool wellFormed = power.size() >= 3 && (power[0] == '+' || power[0] == '-') &&
                      isDigit(power[1]) && isDigit(power[2]) &&
                      power.find_first_not_of("0123456789", 1) == std::string::npos;
    if (!wellFormed || mantissa.empty() || mantissa[0] == '0' || mantissa[0] == '.') return -1;
  }
  if (mantissa.empty() || std::count(mantissa.begin(), mantissa.end(), '.') > 1) return -1;
  if (mantissa.find_first_not_of("0123456789.") != std::string::npos) return -1;
  if (mantissa.size() > 1 && mantissa[0] == '0') return -1;  // no leading zero
  if (mantissa.back() == '.') return -1;
  std::string digits;
  for (char c : mantissa) {
    if (isDigit(c)) digits += c;
  }
  std::size_t first = digits.find_first_not_of('0');
  return first == std::string::npos ? 1 : static_cast<int>(digits.size() - first);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  float number;
  if (size != sizeof number) return -1;
  std::memcpy(&number, data, sizeof number);
  std::string text = kordu::runtime::numberText(number);
  double value = std::isfinite(number) ? static_cast<double>(number) : 0.0;

  require(text.size() >= 2 && text[0] == (value < 0 ? '-' : ' '));
  std::string form = text.substr(1);
  int digits = significantDigits(form);
  require(digits >= 1 && digits <= 7);
  double shown = std::strtod(form.c_str(), nullptr);
  require(std::fabs(shown - std::fabs(value)) <= 5.0001e-7 * std::fabs(value));
  return 0;
}
