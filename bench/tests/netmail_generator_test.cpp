// The generated directories are the same every time, and the counts that the table
// prints for them are what a scan of them finds.
#include "netmail_generator.h"

#include <gtest/gtest.h>

#include "directory_tree.h"
#include "reference_rules.h"
#include "reference_scan.h"
#include "support/files.h"
#include "support/temp_dir.h"

namespace kordu::bench {
namespace {

using testing::readFile;

class NetmailGenerator : public testing::TempDirTest {};

TEST_F(NetmailGenerator, SameSizeGivesTheSameDirectory) {
  generateInbox((dir / "one").string(), 1200);
  generateInbox((dir / "two").string(), 1200);
  EXPECT_TRUE(compareDirectories((dir / "one").string(), (dir / "two").string()).empty());
}

TEST_F(NetmailGenerator, ScanOfTheInboxListsTheMarkedAndTheNewRequestsThatItCounts) {
  InboxSummary summary = generateInbox((dir / "inbox").string(), 3000);
  std::vector<std::string> before = listLines(readFile(dir / "inbox" / "marked.dat"));
  EXPECT_EQ(static_cast<int>(before.size()), summary.markedRequests);
  EXPECT_GT(summary.markedRequests, 0);
  EXPECT_GT(summary.newRequests, 3000 / 20);
  referenceScan((dir / "inbox").string());
  std::vector<std::string> after = listLines(readFile(dir / "inbox" / "marked.dat"));
  EXPECT_EQ(static_cast<int>(after.size()), summary.markedRequests + summary.newRequests);
  for (const std::string& name : before) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(std::filesystem::exists(dir / "inbox" / name));  // deleted as already marked
  }
}

}  // namespace
}  // namespace kordu::bench
