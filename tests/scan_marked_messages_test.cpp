/*
 * Checks that the set of marked messages answers by the exact text of a name, for plain numbered
 * names and for odd ones alike.
 */
#include <gtest/gtest.h>

#include <string>

#include "scan/marked_messages.h"

namespace kordu::scan {
namespace {

TEST(MarkedMessages, HoldsExactlyTheNamesMarked) {
  MarkedMessages marked;
  // "012.msg" and "12.MSG" go in but "12.msg" does not, so a set that dropped leading zeros or
  // folded letter case would be caught below.
  const std::string insertedNames[] = {"1.msg",        "4095.msg", "4096.msg",
                                       "99999999.msg", "012.msg",  "12.MSG"};
  for (const std::string& name : insertedNames)
    marked.insert(name);
  struct Case {
    std::string name;
    bool contained;
  };
  // Neighbours of marked numbers, a nine-digit name, a bare ".msg" and empty text must all be
  // answered with false.
  const Case cases[] = {
      {"1.msg", true},          {"2.msg", false},        {"4095.msg", true},
      {"4096.msg", true},       {"4097.msg", false},     {"8191.msg", false},
      {"99999999.msg", true},   {"99999998.msg", false}, {"012.msg", true},
      {"12.msg", false},        {"12.MSG", true},        {"1.MSG", false},
      {"123456789.msg", false}, {".msg", false},         {"", false},
  };
  for (const Case& expected : cases) {
    SCOPED_TRACE(expected.name);
    EXPECT_EQ(marked.contains(expected.name), expected.contained);
  }
}

TEST(MarkedMessages, EmptySetHoldsNothing) {
  MarkedMessages marked;
  EXPECT_FALSE(marked.contains("1.msg"));
  EXPECT_FALSE(marked.contains("x"));
}

}  // namespace
}  // namespace kordu::scan
