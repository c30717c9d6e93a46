// The recorded screen keeps what a run shows, for a test that runs a whole
// mode in its own process, and writes nothing of it to standard output.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/screen/console.h"
#include "support/recorded_screen.h"

namespace kordu::testing {
namespace {

using runtime::colour::blue;
using runtime::colour::yellow;

TEST(RecordedScreen, KeepsLinesCellsAndReportAndWritesNothing) {
  ::testing::internal::CaptureStdout();
  {
    RecordedScreen recorder;
    runtime::Console screen(recorder);
    screen.clearScreen();
    screen.setColour(yellow, blue);
    screen.locate(3, 5);
    screen.printLine({"Scanning ", "netmail"});
    screen.printLine(std::string("a\0b", 3));
    screen.beforeChildProcess();
    screen.afterChildProcess();
    screen.writeReport("\r\nFile not found\r\n");

    EXPECT_EQ(recorder.lines(),
              (std::vector<std::string>{"Scanning netmail", std::string("a\0b", 3)}));
    EXPECT_EQ(recorder.report(), "\r\nFile not found\r\n");
    EXPECT_EQ(screen.cells().cell(3, 5).character, 'S');
    EXPECT_EQ(screen.cells().cell(3, 5).attribute, 0x1E);
    EXPECT_EQ(screen.cells().cell(3, 20).character, 'l');
    EXPECT_EQ(screen.cells().cell(4, 1).character, 'a');
    EXPECT_FALSE(screen.standardStreamsAreConsole());
  }
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
}

}  // namespace
}  // namespace kordu::testing
