#include <gtest/gtest.h>

#include "formats/header_record.h"
#include "support/message_builder.h"

namespace kordu::formats {
namespace {

using testing::messageBytes;
using testing::MessageFields;

TEST(HeaderRecord, FieldWidthsCoverTheRecord) {
  int total = 0;
  for (int width : kHeaderFieldWidths)
    total += width;
  EXPECT_EQ(total, kHeaderRecordLength);
}

TEST(HeaderRecord, AddresseeTest) {
  struct Case {
    std::string toName;
    bool request;
  };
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
  const Case cases[] = {{0x02, true},  {0x00, false}, {0x04, false},
                        {0x06, false}, {0x03, false}, {0x82, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(carriesProcessedMarker(std::string(1, static_cast<char>(c.value))), c.marked);
  }
}

TEST(HeaderRecord, ProcessedRequestFromFileStart) {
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
