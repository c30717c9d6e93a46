/*
 * Checks the matching of host file names against DOS wildcards in two stages. A host name is first
 * turned into blank-padded, upper-cased fields of eight and three characters, or into nothing when
 * it does not fit them; a pattern is then compared with those fields, not with the name as
 * written.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "runtime/dos/dos_wildcard.h"

namespace kordu::runtime {
namespace {

// Copies the whole range, padding included, so a comparison also checks where the blanks stand.
std::string fieldsText(const ShortNameFields& fields) {
  return std::string(fields.begin(), fields.end());
}

TEST(ShortName, FieldsOfNamesThatFit) {
  struct Case {
    std::string hostName;
    std::string fields;
  };
  // The dot is not stored: "12.msg" becomes "12", six blanks and "MSG". The byte E9h passes
  // through unchanged.
  const Case cases[] = {
      {"12.msg", "12      MSG"},       {"README", "README     "},       {"a.b", "A       B  "},
      {"12345678.abc", "12345678ABC"}, {"caf\xe9-1", "CAF\xe9-1     "},
  };
  for (const Case& expected : cases) {
    SCOPED_TRACE(expected.hostName);
    std::optional<ShortNameFields> fields = shortNameOf(expected.hostName);
    ASSERT_TRUE(fields.has_value());
    EXPECT_EQ(fieldsText(*fields), expected.fields);
  }
}

// A name too long for its field is refused, not cut: "123456789" has nine characters before the
// dot, "a.abcd" four after it.
TEST(ShortName, NamesThatDoNotFitAreLeftOut) {
  for (std::string name : {"", "123456789", "a.abcd", "a.b.c", ".hidden", "..", "name.", "my file",
                           "a+b", "a[b", "a;b", "a,b", "a=b", "a\x01"}) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(shortNameOf(name).has_value());
  }
}

TEST(DosPatternTest, MatchesPerField) {
  struct Case {
    std::string pattern;
    std::string hostName;
    bool matches;
  };
  const Case cases[] = {
      {"*", "readme", true},
      {"*", "12.msg", false},  // "*" alone leaves the extension blank
      {"*.*", "12.msg", true},
      {"*.*", "readme", true},
      {"*.msg", "12.MSG", true},
      {"*.msg", "12.ms", false},
      {"?.msg", "1.msg", true},
      {"?.msg", "12.msg", false},
      {"??.msg", "1.msg", true},  // "?" matches the padding
      {"1*.msg", "123.msg", true},
      {"1*.msg", "21.msg", false},
      {"*1.msg", "5.msg", true},  // what follows "*" in its field is ignored
      {"12.msg", "12.MSG", true},
      {"12.msg", "120.msg", false},
      {"*.", "readme", true},
      {"*.", "a.b", false},
      {"a.*", "a", true},
      {"*.m?g", "1.mag", true},
      {"verylongname*.txt", "verylong.txt", true},  // fields are cut to 8 and 3
  };
  for (const Case& expected : cases) {
    SCOPED_TRACE(expected.pattern + " / " + expected.hostName);
    std::optional<ShortNameFields> name = shortNameOf(expected.hostName);
    // The fields are dereferenced below, so each host name in the table must itself fit eight and
    // three; a pattern need not.
    ASSERT_TRUE(name.has_value());
    EXPECT_EQ(DosPattern(expected.pattern).matches(*name), expected.matches);
  }
}

}  // namespace
}  // namespace kordu::runtime
