// The console keeps the cells and hands each operation to its output; the
// outputs themselves are tested where they show the screen (the terminal
// renderer, the redirected output, and the programs in a real terminal).
#include <gtest/gtest.h>

#include <string>

#include "runtime/base/failure.h"
#include "runtime/screen/console.h"
#include "support/failure_of.h"
#include "support/recorded_screen.h"

namespace kordu::runtime {
namespace {

using testing::failureOf;
using testing::RecordedScreen;

// A line joined from texts is at most 32767 bytes on every output: the
// console refuses a longer one with 5 before the output shows any of it.
TEST(Console, ALineJoinedPastTheTextLimitIsRefusedBeforeItIsShown) {
  struct Case {
    const char* what;
    std::size_t firstBytes;
    std::size_t secondBytes;
    bool shown;
  };
  const Case cases[] = {
      {"32767 bytes in all", 16384, 16383, true},
      {"32768 bytes in all", 16384, 16384, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RecordedScreen recorder;
    Console screen(recorder);
    const std::string first(c.firstBytes, 'a');
    const std::string second(c.secondBytes, 'b');
    FailureCode failure = failureOf([&] { screen.printLine({first, second}); });
    if (c.shown) {
      EXPECT_EQ(failure, FailureCode::none);
      ASSERT_EQ(recorder.lines().size(), 1u);
      EXPECT_EQ(recorder.lines().front().size(), 32767u);
    } else {
      EXPECT_EQ(failure, FailureCode::illegalFunctionCall);
      EXPECT_TRUE(recorder.lines().empty());
      EXPECT_EQ(screen.cells().cell(1, 1).character, ' ');
    }
  }
}

}  // namespace
}  // namespace kordu::runtime
