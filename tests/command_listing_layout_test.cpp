#include <gtest/gtest.h>

#include <ctime>
#include <optional>
#include <string>

#include "command/listing_layout.h"
#include "support/interpreter_output.h"
#include "support/scoped_variable.h"

namespace kordu::command {
namespace {

using runtime::Text;

// 22 Dec 2026 15:30:00 UTC.
constexpr std::int64_t kWinterAfternoon = 1797953400;

// Stamps are local time; the tests fix the zone.
class ListingLayout : public ::testing::Test {
 protected:
  void SetUp() override {
    zone_.emplace("TZ", "UTC");
    ::tzset();
  }
  void TearDown() override {
    zone_.reset();
    ::tzset();
  }

 private:
  std::optional<testing::ScopedVariable> zone_;
};

Text entryLine(const ListedEntry& entry) {
  // A new clock for each line, so no row depends on the stamp of the row before;
  // ClockFollowsChangingMinutes tests a shared clock.
  ListingClock clock;
  Text out;
  appendEntryLine(out, entry, clock);
  return out;
}

// The columns that the scan's listing filter reads: 1 to 8 the base name,
// 9 a blank, the extension from 10.
TEST_F(ListingLayout, EntryLineKeepsNameColumns) {
  struct Case {
    ListedEntry entry;
    const char* expected;
  };
  // The size ends in column 22 and the date begins in 24. Nine digits fill the size field, so
  // 1000000000 already pushes the date one column to the right. A folder shows <DIR> from column
  // 14 in place of its size, here 4096.
  const Case cases[] = {
      {{"12", "MSG", false, 190, kWinterAfternoon}, "12       MSG       190 12-22-26   3:30p\r\n"},
      {{"12345678", "MSG", false, 0, kWinterAfternoon},
       "12345678 MSG         0 12-22-26   3:30p\r\n"},
      {{"README", "", false, 4096, kWinterAfternoon},
       "README            4096 12-22-26   3:30p\r\n"},
      {{"A", "B", false, 7, kWinterAfternoon}, "A        B           7 12-22-26   3:30p\r\n"},
      {{"OUTBOUND", "", true, 4096, kWinterAfternoon},
       "OUTBOUND     <DIR>     12-22-26   3:30p\r\n"},
      {{"BIG", "PKT", false, 999999999, kWinterAfternoon},
       "BIG      PKT 999999999 12-22-26   3:30p\r\n"},
      {{"HUGE", "IMG", false, 1000000000, kWinterAfternoon},
       "HUGE     IMG 1000000000 12-22-26   3:30p\r\n"},
      // Wider than its field: the line grows, the name columns and the blank
      // after them stay.
      {{"HUGE", "IMG", false, 12345678901, kWinterAfternoon},
       "HUGE     IMG 12345678901 12-22-26   3:30p\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    EXPECT_EQ(entryLine(c.entry), c.expected);
  }
}

TEST_F(ListingLayout, StampShowsTwelveHourClock) {
  struct Case {
    std::int64_t seconds;
    const char* expected;
  };
  // Hour 0 shows as 12a and hour 12 as 12p. For -30 a division that cuts toward zero would give
  // minute 0, 12:00a on 1 January 1970; rounding down gives minute -1, 11:59p the day before.
  const Case cases[] = {
      {kWinterAfternoon, "12-22-26   3:30p"},
      {kWinterAfternoon - 15 * 3600 - 25 * 60, "12-22-26  12:05a"},  // 00:05
      {kWinterAfternoon - 3 * 3600 - 30 * 60, "12-22-26  12:00p"},   // 12:00
      {kWinterAfternoon - 4 * 3600 - 31 * 60, "12-22-26  10:59a"},   // 10:59
      {kWinterAfternoon + 8 * 3600 + 29 * 60 + 59, "12-22-26  11:59p"},
      {946684799, "12-31-99  11:59p"},
      {946684800, "01-01-00  12:00a"},
      {0, "01-01-70  12:00a"},
      {-30, "12-31-69  11:59p"},  // before the epoch: the minute rounds down
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    ListingClock clock;
    Text out;
    clock.appendStamp(out, c.seconds);
    EXPECT_EQ(out, c.expected);
  }
}

TEST_F(ListingLayout, ClockFollowsChangingMinutes) {
  // One clock across a listing: every stamp must still be its own entry's.
  const std::int64_t sequence[] = {kWinterAfternoon,
                                   kWinterAfternoon + 59,
                                   kWinterAfternoon + 60,
                                   kWinterAfternoon,
                                   kWinterAfternoon - 1,
                                   -61,
                                   -60};
  const char* expected[] = {"12-22-26   3:30p", "12-22-26   3:30p", "12-22-26   3:31p",
                            "12-22-26   3:30p", "12-22-26   3:29p", "12-31-69  11:58p",
                            "12-31-69  11:59p"};
  // Shared on purpose: a stamp kept from the last call must not outlive its minute, forwards or
  // backwards. -61 lies in minute -2 and -60 in minute -1; cutting toward zero would put both in
  // minute -1.
  ListingClock clock;
  for (std::size_t i = 0; i < std::size(sequence); ++i) {
    SCOPED_TRACE(expected[i]);
    Text out;
    clock.appendStamp(out, sequence[i]);
    EXPECT_EQ(out, expected[i]);
  }
}

// The count right-aligned in columns 2 to 9 (wider with a blank kept in
// front), " File(s) ", the bytes right-aligned in the 15 columns after it;
// the free bytes under them.
TEST_F(ListingLayout, ClosingLinesStandInTheirColumns) {
  struct Case {
    std::uint64_t count;
    std::uint64_t total;
    std::optional<std::uint64_t> freeBytes;
    const char* files;
    const char* free;  // nullptr: no line
  };
  const Case cases[] = {
      {0, 0, std::nullopt, "        0 File(s)               0 bytes", nullptr},
      {12, 123456, 987654321, "       12 File(s)          123456 bytes",
       "                        987654321 bytes free"},
      {999999999, 99999999999, 99999999999, " 999999999 File(s)     99999999999 bytes",
       "                      99999999999 bytes free"},
      {1234567890, 1, std::nullopt, " 1234567890 File(s)               1 bytes", nullptr},
      {3, 999999999999999, 0, "        3 File(s) 999999999999999 bytes",
       "                                0 bytes free"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.files);
    Text out;
    appendHeading(out, "C:\\FIDO\\NETMAIL");
    appendClosing(out, c.count, c.total, c.freeBytes);
    std::vector<std::string> expected = {" Volume in drive C has no label",
                                         " Directory of C:\\FIDO\\NETMAIL", "", c.files};
    if (c.free) expected.push_back(c.free);
    EXPECT_EQ(testing::crlfLinesOf(out), expected);
  }
}

TEST_F(ListingLayout, FileNotFoundIsOneLineBeginningWithALetter) {
  Text out;
  appendFileNotFound(out);
  EXPECT_EQ(out, "File not found\r\n");
}

}  // namespace
}  // namespace kordu::command
