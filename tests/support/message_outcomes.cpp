/*
 * Compares each listed message with its earlier bytes, as they were or as marking changes them;
 * files not listed are not looked at.
 */
#include "support/message_outcomes.h"

#include <gtest/gtest.h>

#include "support/files.h"

namespace kordu::testing {

void expectMessages(const std::filesystem::path& folder, const FolderSnapshot& before,
                    const std::vector<MessageOutcome>& outcomes) {
  for (const MessageOutcome& outcome : outcomes) {
    SCOPED_TRACE(outcome.name);
    const std::filesystem::path path = folder / outcome.name;
    if (outcome.after == After::gone) {
      EXPECT_FALSE(std::filesystem::exists(path));
      continue;
    }
    // Ends the whole check, so outcomes after a missing file go unchecked.
    ASSERT_TRUE(std::filesystem::exists(path));
    const std::string& original = before.at(outcome.name);
    EXPECT_EQ(readFile(path), outcome.after == After::marked ? markedCopy(original) : original);
  }
}

}  // namespace kordu::testing
