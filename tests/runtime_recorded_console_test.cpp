// A recorded console keeps what a run shows, for a test that runs a whole
// mode in its own process, and writes nothing of it to standard output.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/screen/console.h"

namespace kordu::runtime {
namespace {

TEST(RecordedConsole, KeepsLinesCellsAndReportAndWritesNothing) {
  ::testing::internal::CaptureStdout();
  {
    Console screen({.output = ConsoleOutput::recorded});
    screen.clearScreen();
    screen.setColour(colour::yellow, colour::blue);
    screen.locate(3, 5);
    screen.printLine({"Scanning ", "netmail"});
    screen.printLine(std::string("a\0b", 3));
    screen.beforeChildProcess();
    screen.afterChildProcess();
    screen.writeReport("\r\nFile not found\r\n");

    EXPECT_EQ(screen.recordedLines(),
              (std::vector<std::string>{"Scanning netmail", std::string("a\0b", 3)}));
    EXPECT_EQ(screen.recordedReport(), "\r\nFile not found\r\n");
    EXPECT_EQ(screen.cells().cell(3, 5).character, 'S');
    EXPECT_EQ(screen.cells().cell(3, 5).attribute, 0x1E);
    EXPECT_EQ(screen.cells().cell(3, 20).character, 'l');
    EXPECT_EQ(screen.cells().cell(4, 1).character, 'a');
    EXPECT_FALSE(screen.standardStreamsAreConsole());
  }
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
}

}  // namespace
}  // namespace kordu::runtime
