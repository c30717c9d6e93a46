/*
 * Checks the runtime's text helpers against exact results: upper-casing, joining, comparing, byte
 * and digit conversion, number formatting and the rounding to an index. Tests with many inputs
 * walk a local table, and SCOPED_TRACE puts the input at hand into a failure's message. Inputs
 * that a helper refuses run inside failureOf(), which hands back the code of the raised Failure
 * for comparison. The fixture holds no state, so the tests can run in any order.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "runtime/base/text.h"
#include "runtime/run/failure_trap.h"
#include "support/failure_of.h"

namespace kordu::runtime {
namespace {

using testing::failureOf;

class TextOperations : public ::testing::Test {
 protected:
};

TEST_F(TextOperations, UpperCaseChangesOnlyAsciiLetters) {
  // The length 9 keeps the NUL and what follows it; without it the string would end after "ab".
  // "{" and "`" are the direct neighbours of "z" and "a".
  std::string text("ab\0z\x80\xE4{`Q", 9);
  EXPECT_EQ(upperCase(text), std::string("AB\0Z\x80\xE4{`Q", 9));
  std::string thirtySix(36, 'x');
  EXPECT_EQ(upperCase(thirtySix).size(), 36u);
}

// Appended text is upper-cased eight bytes at a time and the rest byte by
// byte: the bytes next to the letters, and bytes with the high bit set
// whose low seven bits are letters, stay as they are in every place of a
// word, and the text appended to is left alone.
TEST_F(TextOperations, AppendUpperCaseChangesOnlyTheAppendedLetters) {
  struct Case {
    std::string appended;
    std::string expected;
  };
  // A word is eight bytes: "12.msg" never fills one, the row beginning with \xE1 fills exactly one
  // (its literal ends before \x00), and the 21-byte name takes two words and five single bytes.
  const Case cases[] = {
      {"", ""},
      {"12.msg", "12.MSG"},
      {"`az{@AZ[", "`AZ{@AZ["},
      {"\xE1\xFA\xC1\xDAmsg\x7F\x00", "\xE1\xFA\xC1\xDAMSG\x7F\x00"},
      {std::string("a\0b\x80\xFFz\x60\x7B"
                   "q",
                   9),
       std::string("A\0B\x80\xFFZ\x60\x7B"
                   "Q",
                   9)},
      {"averylongname.message", "AVERYLONGNAME.MESSAGE"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.appended);
    Text into = "c:\\fido\\";
    appendUpperCase(into, c.appended);
    EXPECT_EQ(into, "c:\\fido\\" + c.expected);
  }
}

TEST_F(TextOperations, JoinTextIsLimitedTo32767Bytes) {
  std::string half(16384, 'a');
  // 16384 + 16383 is exactly 32767 and passes; two halves make 32768, one byte too many.
  EXPECT_EQ(joinText(half, std::string(16383, 'b')).size(), 32767u);
  EXPECT_EQ(failureOf([&] { joinText(half, half); }), FailureCode::illegalFunctionCall);
}

TEST_F(TextOperations, CompareTextIsExactAndBytewise) {
  EXPECT_EQ(compareText("KILL", "KILL"), Ordering::equal);
  // Blanks at the end count: the shorter text is a prefix of the longer and sorts before it.
  EXPECT_EQ(compareText("KILL", "KILL "), Ordering::less);
  EXPECT_EQ(compareText("KILL", "KIL"), Ordering::greater);
  EXPECT_EQ(compareText("kill", "KILL"), Ordering::greater);
  // Holds only when bytes compare unsigned; as a signed char \x80 would be -128 and sort below
  // \x7F.
  EXPECT_EQ(compareText("\x80", "\x7F"), Ordering::greater);
}

TEST_F(TextOperations, ByteText) {
  EXPECT_EQ(byteText(2), std::string(1, '\x02'));
  EXPECT_EQ(byteText(0), std::string(1, '\0'));
  EXPECT_EQ(failureOf([] { byteText(256); }), FailureCode::illegalFunctionCall);
  EXPECT_EQ(failureOf([] { byteText(-1); }), FailureCode::illegalFunctionCall);
}

TEST_F(TextOperations, DigitValue) {
  struct Case {
    std::string text;
    double expected;
  };
  const Case cases[] = {{" ", 0}, {"7", 7}, {"0", 0},    {"9", 9},
                        {"", 0},  {"A", 0}, {"+", 0},    {"-", 0},
                        {".", 0}, {"&", 0}, {"\x80", 0}, {std::string(1, '\0'), 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE("digit value of '" + c.text + "'");
    EXPECT_EQ(digitValue(c.text), c.expected);
  }
  // A percent sign raises a failure, where the other non-digits above just give 0.
  EXPECT_EQ(failureOf([] { digitValue("%"); }), FailureCode::typeMismatch);
}

TEST_F(TextOperations, NumberText) {
  struct Case {
    float number;
    const char* expected;
  };
  // At most seven digits are shown. 9999999 still fits plainly, 10000000 needs an exponent, and
  // 19999998 rounds to 2.000000, whose trailing zeros go. A blank stands where a negative number
  // has its minus, and the zero before a decimal point is dropped.
  const Case cases[] = {
      {0.0f, " 0"},
      {-0.0f, " 0"},
      {3.0f, " 3"},
      {1000.0f, " 1000"},
      {9999999.0f, " 9999999"},
      {10000000.0f, " 1E+07"},
      {16777216.0f, " 1.677722E+07"},
      {12345678.0f, " 1.234568E+07"},
      {19999998.0f, " 2E+07"},
      {99999992.0f, " 9.999999E+07"},
      {12345670.0f, " 1.234567E+07"},
      {-5.0f, "-5"},
      {-1234.0f, "-1234"},
      {0.5f, " .5"},
      {0.05f, " .05"},
      {1.5f, " 1.5"},
      {1e-8f, " 1E-08"},
      {100000.0f, " 100000"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.number);
    EXPECT_EQ(numberText(c.number), c.expected);
  }
}

TEST_F(TextOperations, RoundToIndex) {
  EXPECT_EQ(roundToIndex(1.0f), 1);
  EXPECT_EQ(roundToIndex(1000.0f), 1000);
  EXPECT_EQ(roundToIndex(-3.0f), -3);
}

}  // namespace
}  // namespace kordu::runtime
