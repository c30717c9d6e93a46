/*
 * Checks how a stored message header is read and marked, first through a real file and then on
 * plain strings. The file test writes a message, maps fields over a random-access record, changes
 * one field and compares the whole file. The other tests cover the addressee match, the marker
 * byte, and the two combined on raw file bytes.
 */
#include <gtest/gtest.h>

#include "formats/header_record.h"
#include "runtime/channels/close_channel.h"
#include "support/files.h"
#include "support/message_builder.h"
#include "support/record_fields.h"
#include "support/runtime_fixture.h"

namespace kordu::formats {
namespace {

using testing::fieldValue;
using testing::messageBytes;
using testing::MessageFields;

using HeaderRecordFile = testing::RuntimeTest;

// The addressee starts at byte 36 and the attribute's low byte is byte 186
// of a stored message; the marker goes back to byte 186 alone.
TEST_F(HeaderRecordFile, FieldsLieOverTheStoredMessage) {
  const std::string stored = messageBytes(
      {.from = "Sender", .to = "AREAFIX", .attributeLow = 0x84, .attributeHigh = 0x01});
  testing::writeFile(dir / "1.msg", stored);
  runtime::ChannelTable& records = channels();
  runtime::openRandom(records, dosPath("1.msg"), 2, kHeaderRecordLength);
  HeaderRecord header = defineHeaderFields(records, 2);
  runtime::getRecord(records, 2, 1);

  EXPECT_EQ(fieldValue(records, header.FromName), stored.substr(0, 36));
  // The seven letters plus 29 NULs fill the 36-byte field, so the padding must come back
  // untrimmed.
  EXPECT_EQ(fieldValue(records, header.ToName), std::string("AREAFIX") + std::string(29, '\0'));
  EXPECT_EQ(fieldValue(records, header.AttributeLow), "\x84");

  runtime::setField(records, header.AttributeLow, "\x02");
  runtime::putRecord(records, 2, 1);
  runtime::closeChannel(records, 2);
  // Comparing the whole file also catches a changed neighbour, such as the high attribute byte
  // 0x01, or a changed length.
  std::string expected = stored;
  expected[186] = '\x02';
  EXPECT_EQ(testing::readFile(dir / "1.msg"), expected);
}

TEST(HeaderRecord, AddresseeTest) {
  struct Case {
    std::string toName;
    bool request;
  };
  // The name must begin with the seven letters in either case; what follows them is ignored, but a
  // leading blank fails.
  const Case cases[] = {
      {"AREAFIX", true},
      {"areafix", true},
      {"AreaFix", true},
      {"AREAFIXER", true},
      {"Areafix Robot", true},
      {" AREAFIX", false},
      {"AREAFI", false},
      {"", false},
      {std::string(36, '\0'), false},
      {"AREAF\x81X", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.toName);
    EXPECT_EQ(isAreafixRequest(c.toName), c.request);
  }
}

TEST(HeaderRecord, MarkerIsWholeByte02) {
  struct Case {
    int value;
    bool marked;
  };
  // 0x06, 0x03 and 0x82 all contain bit 0x02, so a bit test would wrongly accept them.
  const Case cases[] = {{0x02, true},  {0x00, false}, {0x04, false},
                        {0x06, false}, {0x03, false}, {0x82, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(carriesProcessedMarker(std::string(1, static_cast<char>(c.value))), c.marked);
  }
}

TEST(HeaderRecord, ProcessedRequestFromFileStart) {
  // No addressee is given here, so this relies on the MessageFields default being a request.
  EXPECT_TRUE(isProcessedRequest(messageBytes({.attributeLow = 0x02})));
  EXPECT_FALSE(isProcessedRequest(messageBytes({.attributeLow = 0x06})));
  EXPECT_FALSE(isProcessedRequest(messageBytes({.to = "Sysop", .attributeLow = 0x02})));
  // Shorter than a header: zero-filled, so byte 186 is 00h.
  EXPECT_FALSE(isProcessedRequest(messageBytes({.attributeLow = 0x02}).substr(0, 100)));
  EXPECT_FALSE(isProcessedRequest(""));
  EXPECT_FALSE(isProcessedRequest("12.msg\r\n7.msg\r\n"));
}

}  // namespace
}  // namespace kordu::formats
