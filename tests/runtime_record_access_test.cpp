/*
 * Opens files for random access on one channel, one after another, and compares the record seen
 * through the fields laid over it. Both tests close channel 2 and open it again, so that bytes or
 * a record length kept from the opening before would show. The first test reads record 1 through
 * fresh fields; the second keeps the fields of a longer opening and expects them to be refused.
 */
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "runtime/channels/close_channel.h"
#include "runtime/channels/line_input.h"
#include "runtime/channels/record_access.h"
#include "support/failure_of.h"
#include "support/files.h"
#include "support/record_fields.h"
#include "support/runtime_fixture.h"

namespace kordu::runtime {
namespace {

using testing::defineFields;
using testing::failureOf;
using testing::fieldValue;

class RecordAccessTest : public testing::RuntimeTest {};

// A scan opens every message on one channel: each opening shows its own
// file's record, zero-filled where the file is short, whatever the file
// before it held and whatever record length it was opened with.
TEST_F(RecordAccessTest, EachOpeningShowsOnlyItsOwnFile) {
  struct Case {
    std::string name;
    std::string bytes;
    int recordLength;
    std::string record;
    bool readShort;
  };
  const Case cases[] = {
      {"long.msg", std::string(200, 'L'), 187, std::string(187, 'L'), false},
      {"short.msg", "ab", 187, "ab" + std::string(185, '\0'), true},
      {"empty.msg", "", 187, std::string(187, '\0'), true},
      {"narrow.msg", "0123456789abc", 10, "0123456789", false},
      {"again.msg", std::string(187, 'A'), 187, std::string(187, 'A'), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing::writeFile(dir / c.name, c.bytes);
    openRandom(channels(), dosPath(c.name), 2, c.recordLength);
    std::array<int, 2> widths{c.recordLength - 1, 1};
    std::vector<Field> fields = defineFields(channels(), 2, widths);
    getRecord(channels(), 2, 1);
    EXPECT_EQ(Text(fieldBytesOf(channels(), fields[0])) + fieldValue(channels(), fields[1]),
              c.record);
    // True when the read got fewer bytes than the record length: 2 of 187 for short.msg. again.msg
    // gives exactly 187 and stays false, though nothing follows them.
    EXPECT_EQ(atEnd(channels(), 2), c.readShort);
    closeChannel(channels(), 2);
  }
}

TEST_F(RecordAccessTest, FieldsOfAnEarlierLongerOpeningAre50) {
  testing::writeFile(dir / "a.msg", std::string(187, 'a'));
  openRandom(channels(), dosPath("a.msg"), 2, 187);
  std::vector<Field> fields = defineFields(channels(), 2, std::array<int, 2>{186, 1});
  closeChannel(channels(), 2);
  openRandom(channels(), dosPath("a.msg"), 2, 100);
  // The fields cover bytes 0 to 185 and byte 186, but the record now has 100 bytes. This one
  // starts past its end; the other starts inside and runs over it, so a field's end counts too.
  EXPECT_EQ(failureOf([&] { fieldBytesOf(channels(), fields[1]); }), FailureCode::fieldOverflow);
  EXPECT_EQ(failureOf([&] { fieldValue(channels(), fields[0]); }), FailureCode::fieldOverflow);
  closeChannel(channels(), 2);
}

}  // namespace
}  // namespace kordu::runtime
