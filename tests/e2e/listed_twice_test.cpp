// A message that the listing names twice: host files "12.msg" and "12.MSG"
// both list as 12.MSG, and both lines open "12.msg", the caller's spelling,
// which exists. A line is passed over as marked only once a write-back of
// its marker has succeeded.
#include <gtest/gtest.h>

#include "support/folder_snapshot.h"
#include "support/netmail_fixture.h"
#include "support/screen_lines.h"

namespace kordu::testing {
namespace {

using ListedTwice = NetmailTest;

TEST_F(ListedTwice, ReadOnlyMessageFailsOnEachLineAndIsNeverListed) {
  addMessage("12.msg", {.from = "Lower"});
  addMessage("12.MSG", {.from = "Upper"});
  makeReadOnly(netmail() / "12.msg");
  const FolderSnapshot before = snapshotOf(netmail());

  ProgramResult result = runKordu();

  EXPECT_EQ(linesOf(result.output), concat({scanHeading(),
                                            newRequestLines("Lower", "12.msg"),
                                            {kErrorOpeningMsg},
                                            newRequestLines("Lower", "12.msg"),
                                            {kErrorOpeningMsg}}));
  EXPECT_EQ(snapshotOf(netmail()), before);
  EXPECT_FALSE(exists("marked.dat"));
}

}  // namespace
}  // namespace kordu::testing
