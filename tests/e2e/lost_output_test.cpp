// Runs whose standard output goes away: a reader that has gone, a closed
// descriptor, a disk that takes no more. The run's work is on the files, so
// it does all of it, drops its output and ends with status 0, in both modes.
#include <gtest/gtest.h>

#include <ostream>

#include "support/folder_snapshot.h"
#include "support/netmail_fixture.h"

namespace kordu::testing {
namespace {

// Enough requests that the scan's lines fill its output buffer many times
// over, so that it writes long before its end.
constexpr int kRequests = 3000;

struct LostOutputCase {
  const char* name;
  StandardOutput output;
};

void PrintTo(const LostOutputCase& lost, std::ostream* out) {
  *out << lost.name;
}

const LostOutputCase kLostOutputCases[] = {
    {"ReaderGone", StandardOutput::readerGone},
    {"Closed", StandardOutput::closed},
    {"FullDisk", StandardOutput::full},
};

class LostOutput : public NetmailTest, public ::testing::WithParamInterface<LostOutputCase> {
 protected:
  ProgramResult run(std::vector<std::string> arguments) {
    ProgramResult result = runProgram({.arguments = std::move(arguments),
                                       .workingDirectory = dir.path(),
                                       .output = GetParam().output});
    EXPECT_FALSE(result.timedOut);
    return result;
  }
};

TEST_P(LostOutput, TheScanAndTheCleanupDoAllTheirWork) {
  for (int number = 1; number <= kRequests; ++number)
    addMessage(std::to_string(number) + ".msg");
  const std::string request = message("1.msg");

  ProgramResult scan = run({});

  EXPECT_EQ(scan.exitStatus, 0) << "not ended by a signal";
  EXPECT_TRUE(message("marked.dat") == processedListOf(kRequests)) << "every request listed, once";
  EXPECT_EQ(message("1.msg"), markedCopy(request));
  EXPECT_EQ(message(std::to_string(kRequests) + ".msg"), markedCopy(request));
  EXPECT_FALSE(exists("msg.txt"));

  ProgramResult cleanup = run({"KILL"});

  EXPECT_EQ(cleanup.exitStatus, 0) << "not ended by a signal";
  EXPECT_TRUE(fileNames(netmail()).empty());
}

INSTANTIATE_TEST_SUITE_P(StandardOutput, LostOutput, ::testing::ValuesIn(kLostOutputCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kordu::testing
