#include "runtime/base/text.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "runtime/base/failure.h"

namespace kordu::runtime {
namespace {

constexpr int kSignificantDigits = 7;
constexpr int kPlainExponentLimit = 7;

// upperCaseByte() for each of the eight bytes of `word`: a byte from a to z
// loses its 20h bit. Each byte's low seven bits plus a bias reach 80h exactly
// from 'a' on, and from past 'z' on, without a carry into the next byte;
// a byte with its own 80h bit set is no letter.
constexpr std::uint64_t upperCaseWord(std::uint64_t word) {
  constexpr std::uint64_t kOnes = 0x0101010101010101;
  constexpr std::uint64_t kHighBits = 0x8080808080808080;
  std::uint64_t low = word & ~kHighBits;
  std::uint64_t fromA = low + kOnes * (0x80 - 'a');
  std::uint64_t pastZ = low + kOnes * (0x80 - 'z' - 1);
  std::uint64_t isLower = fromA & ~pastZ & ~word & kHighBits;
  return word ^ (isLower >> 2);
}

// The digits of `magnitude` rounded to 7 significant places, without trailing
// zeros, and the power of ten of the last digit kept.
struct RoundedDigits {
  std::string digits;
  int lastDigitPower = 0;
};

// Rounds in decimal on the printed digits, with halves going up. 1234.5 prints as
// 1.234500000000000e+03, which leaves the digits 12345 and the last digit's power 3 - 5 + 1 = -1.
RoundedDigits roundedDigits(double magnitude) {
  if (magnitude == 0.0) return {"0", 0};
  char buffer[40];
  // 16 significant digits: d.ddddddddddddddde±XX
  std::snprintf(buffer, sizeof buffer, "%.15e", magnitude);
  std::string_view form(buffer);
  std::string digits;
  digits += form[0];
  digits += form.substr(2, 15);
  int leadingPower = std::atoi(buffer + form.find('e') + 1);

  bool roundUp = digits[kSignificantDigits] >= '5';
  digits.resize(kSignificantDigits);
  if (roundUp) {
    int i = kSignificantDigits - 1;
    // The carry turns trailing nines into zeros; when all seven are nines, a 1 goes in front and
    // the power rises by one, so 99999995 becomes 1 with power 8.
    while (i >= 0 && digits[i] == '9')
      digits[i--] = '0';
    if (i >= 0) {
      ++digits[i];
    } else {
      digits.insert(digits.begin(), '1');
      digits.pop_back();
      ++leadingPower;
    }
  }
  while (digits.size() > 1 && digits.back() == '0')
    digits.pop_back();
  int lastPower = leadingPower - static_cast<int>(digits.size()) + 1;
  return {digits, lastPower};
}

// Places the point by the count of whole digits: 12345 with power -1 has 4, giving 1234.5, while 5
// with power -2 has -1, giving .05.
std::string plainForm(const RoundedDigits& rounded) {
  const std::string& digits = rounded.digits;
  int d = static_cast<int>(digits.size());
  int wholeDigits = d + rounded.lastDigitPower;
  if (wholeDigits <= 0) return "." + std::string(-wholeDigits, '0') + digits;
  if (wholeDigits >= d) return digits + std::string(wholeDigits - d, '0');
  return digits.substr(0, wholeDigits) + "." + digits.substr(wholeDigits);
}

std::string exponentForm(const RoundedDigits& rounded) {
  const std::string& digits = rounded.digits;
  int exponent = rounded.lastDigitPower + static_cast<int>(digits.size()) - 1;
  std::string form(1, digits[0]);
  if (digits.size() > 1) form += "." + digits.substr(1);
  form += exponent < 0 ? "E-" : "E+";
  char exponentDigits[16];
  std::snprintf(exponentDigits, sizeof exponentDigits, "%02d", std::abs(exponent));
  return form + exponentDigits;
}

}  // namespace

Text upperCase(std::string_view text) {
  Text result(text);
  for (char& c : result)
    c = upperCaseByte(c);
  return result;
}

// Appended, then changed in place: a resize would fill the room first, and
// std::transform calls upperCaseByte() through a pointer for every byte.
// Eight bytes at a time: every message's name is upper-cased for its path.
void appendUpperCase(Text& into, std::string_view text) {
  std::size_t start = into.size();
  into.append(text);
  char* c = into.data() + start;
  char* const end = into.data() + into.size();
  for (; end - c >= 8; c += 8) {
    std::uint64_t word;
    std::memcpy(&word, c, sizeof word);
    word = upperCaseWord(word);
    std::memcpy(c, &word, sizeof word);
  }
  for (; c != end; ++c)
    *c = upperCaseByte(*c);
}

Text joinText(std::string_view first, std::string_view second) {
  requireTextLength(first.size() + second.size());
  Text result;
  result.reserve(first.size() + second.size());
  result.append(first).append(second);
  return result;
}

void requireTextLength(std::size_t length) {
  if (length > kMaxTextLength) raiseFailure(FailureCode::illegalFunctionCall);
}

Text joinTexts(std::initializer_list<std::string_view> parts) {
  Text result;
  joinTextsInto(result, parts);
  return result;
}

void joinTextsInto(Text& into, std::initializer_list<std::string_view> parts) {
  std::size_t length = 0;
  for (std::string_view part : parts)
    length += part.size();
  requireTextLength(length);
  into.clear();
  into.reserve(length);
  for (std::string_view part : parts)
    into.append(part);
}

Ordering compareText(std::string_view a, std::string_view b) {
  std::size_t common = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < common; ++i) {
    // A plain char may be signed, which would put 80h before 7Fh.
    auto x = static_cast<unsigned char>(a[i]);
    auto y = static_cast<unsigned char>(b[i]);
    if (x != y) return x < y ? Ordering::less : Ordering::greater;
  }
  if (a.size() == b.size()) return Ordering::equal;
  return a.size() < b.size() ? Ordering::less : Ordering::greater;
}

Text byteText(int code) {
  if (code < 0 || code > 255) raiseFailure(FailureCode::illegalFunctionCall);
  return Text(1, static_cast<char>(code));
}

double digitValue(std::string_view text) {
  if (text.empty()) return 0.0;
  char c = text[0];
  if (c == '%') raiseFailure(FailureCode::typeMismatch);
  if (c >= '0' && c <= '9') return c - '0';
  return 0.0;
}

Text numberText(float number) {
  // Infinities and NaN have no digits to print and come out as " 0".
  if (!std::isfinite(number)) number = 0.0f;
  Text sign = number < 0.0f ? "-" : " ";
  RoundedDigits rounded = roundedDigits(std::fabs(static_cast<double>(number)));
  int d = static_cast<int>(rounded.digits.size());
  // 1000000 stays plain, as 1 + 6 is 7, while 10000000 gives 1 + 7 and becomes 1E+07; 1.5E-07 has
  // power -8, too low for the plain form.
  bool plain = rounded.lastDigitPower >= -kPlainExponentLimit &&
               rounded.lastDigitPower <= kPlainExponentLimit &&
               d + rounded.lastDigitPower <= kSignificantDigits;
  return sign + (plain ? plainForm(rounded) : exponentForm(rounded));
}

std::int16_t roundToIndex(float number) {
  // In the default rounding mode halves go to the even neighbour, so 2.5 gives 2 and 3.5 gives 4.
  float rounded = std::nearbyint(number);
  // Written as a negation so that NaN ends here too; converting a value outside the 16-bit range
  // would be undefined, so both ends are clamped first.
  if (!(rounded >= -32768.0f)) return -32768;
  if (rounded > 32767.0f) return 32767;
  return static_cast<std::int16_t>(rounded);
}

}  // namespace kordu::runtime
