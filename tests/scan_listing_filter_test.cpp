/*
 * Checks how messageFileNameOf() picks message files out of a directory listing, one line at a
 * time. A table of named lines drives one parameterized test, each line with the file name it must
 * give or nullopt. Two plain tests cover the percent sign, which raises a Failure in some columns
 * instead of merely giving no name.
 */
#include <gtest/gtest.h>

#include <ostream>

#include "runtime/run/failure_trap.h"
#include "scan/listing_filter.h"

namespace kordu::scan {
namespace {

// A `fileName` of nullopt marks a line that names no message file.
struct FilterCase {
  const char* name;
  std::string line;
  std::optional<std::string> fileName;
};

// The case's name where GoogleTest shows the parameter (the test's listing
// and a failure), not the bytes of the struct.
void PrintTo(const FilterCase& filterCase, std::ostream* out) {
  *out << filterCase.name;
}

class ListingFilter : public ::testing::TestWithParam<FilterCase> {
 protected:
};

TEST_P(ListingFilter, TakesOnlyRealMessageNumbers) {
  EXPECT_EQ(messageFileNameOf(GetParam().line), GetParam().fileName);
}

// Only the first eight columns form the number, so "123456789MSG" gives 12345678.msg. After the
// digits only blanks may fill them: the "A" of "12345  A MSG" stands in column eight and spoils
// the line. The literal after "\x81" is split because the escape would otherwise swallow the "2".
// GoogleTest builds the test names from the case names, so these must be unique and free of blanks
// or punctuation.
INSTANTIATE_TEST_SUITE_P(
    Lines, ListingFilter,
    ::testing::Values(FilterCase{"OneDigit", "1        MSG       190 12-22-26   3:30p", "1.msg"},
                      FilterCase{"ThreeDigits", "105      MSG       190 12-22-26   3:30p",
                                 "105.msg"},
                      FilterCase{"ZerosInside", "100      MSG", "100.msg"},
                      FilterCase{"EightDigits", "12345678 MSG", "12345678.msg"},
                      FilterCase{"NinthColumnIgnored", "123456789MSG", "12345678.msg"},
                      FilterCase{"SingleCharacterLine", "7", "7.msg"},
                      FilterCase{"ShortLine", "42", "42.msg"},
                      FilterCase{"LowerCaseListing", "12       msg", "12.msg"},
                      FilterCase{"LeadingZero", "0123     MSG", std::nullopt},
                      FilterCase{"LetterInside", "2A5      MSG", std::nullopt},
                      FilterCase{"BlankInside", "1 2      MSG", std::nullopt},
                      FilterCase{"TrailingLetter", "12345  A MSG", std::nullopt},
                      FilterCase{"TabAfterNumber", "12\t     MSG", std::nullopt},
                      FilterCase{"NulAfterNumber", std::string("12\0     MSG", 11), std::nullopt},
                      FilterCase{"HeadingLine", " Volume in drive C has no label", std::nullopt},
                      FilterCase{"EmptyLine", "", std::nullopt},
                      FilterCase{"NoFileFound", "File not found", std::nullopt},
                      FilterCase{"Sign", "+12      MSG", std::nullopt},
                      FilterCase{"HighByte",
                                 "\x81"
                                 "2       MSG",
                                 std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ListingFilterFailure, PercentInNameColumnsIsTypeMismatch) {
  // The sign stands in columns 1, 2, 4 and 8 in turn. In "12A%" it raises although the "A" before
  // it already rules out a number.
  for (const char* line : {"%        MSG", "1%       MSG", "12A%     MSG", "1234567% MSG"}) {
    SCOPED_TRACE(line);
    try {
      messageFileNameOf(line);
      // Reached only when nothing was raised; it records the failure and lets the remaining lines
      // run.
      ADD_FAILURE() << "no failure";
    } catch (const runtime::Failure& failure) {
      EXPECT_EQ(failure.code(), runtime::FailureCode::typeMismatch);
    }
  }
}

TEST(ListingFilterFailure, PercentBehindNameColumnsIsNoFailure) {
  EXPECT_EQ(messageFileNameOf("12       %SG"), "12.msg");
  // Here the sign is in column two, but the blank in column one already settles that the line
  // names no file.
  EXPECT_EQ(messageFileNameOf(" %"), std::nullopt);
}

}  // namespace
}  // namespace kordu::scan
