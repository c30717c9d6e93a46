// Timed runs report how a program ended and its peak memory, children included,
// and give it the terminal or the redirection that the benchmark asks for.
// Nothing here judges a time.
#include "timed_run.h"

#include <gtest/gtest.h>

#include <string>

#include "support/files.h"
#include "support/scoped_variable.h"
#include "support/temp_dir.h"

namespace kordu::bench {
namespace {

using testing::readFile;

// With both paths empty the script runs in the directory of the test and a redirected run writes
// to /dev/null. Tests that read the output set outputPath themselves.
TimedRun shell(const std::string& script, int timeoutSeconds = 60) {
  return {"/bin/sh", {"-c", script}, "", "", timeoutSeconds};
}

// About 24 MB held by a shell variable, then the shell ends.
constexpr const char* kHoldMemory = "x=$(head -c 24000000 /dev/zero | tr '\\0' a); exit 0";

class TimedRunTest : public testing::TempDirTest {};

TEST_F(TimedRunTest, RedirectedRunWritesItsOutputAndGivesItsExitStatus) {
  TimedRun run = shell("pwd; test -t 1 || echo redirected; exit 3");
  run.workingDirectory = dir.path().string();
  run.outputPath = (dir / "out.txt").string();
  RunOutcome outcome = runRedirected(run);
  EXPECT_EQ(outcome.exitStatus, 3);
  EXPECT_FALSE(outcome.ok());
  EXPECT_EQ(readFile(dir / "out.txt"), dir.path().string() + "\nredirected\n");
}

TEST_F(TimedRunTest, ComspecIsRemovedFromTheEnvironment) {
  testing::ScopedVariable comspec("COMSPEC", "C:\\COMMAND.COM");
  // The form without a colon puts in "unset" only when the variable does not exist. A COMSPEC that
  // was merely emptied would print a blank line and fail the test.
  TimedRun run = shell("echo \"${COMSPEC-unset}\"");
  run.outputPath = (dir / "out.txt").string();
  EXPECT_TRUE(runRedirected(run).ok());
  EXPECT_EQ(readFile(dir / "out.txt"), "unset\n");
}

TEST_F(TimedRunTest, PeakMemoryCountsTheProgramAndTheChildrenItWaitsFor) {
  testing::writeFile(dir / "hold.sh", std::string(kHoldMemory) + "\n");
  // The closing "exit 0" leaves the outer shell something to do, so it has to start the inner one
  // as a child and wait for it instead of being replaced by it.
  std::string child = "/bin/sh " + (dir / "hold.sh").string() + "; exit 0";
  for (const std::string& script : {std::string(kHoldMemory), child}) {
    SCOPED_TRACE(script);
    RunOutcome outcome = runRedirected(shell(script));
    EXPECT_TRUE(outcome.ok());
    // 24000000 bytes are about 23437 KiB, just above the limit of 23000.
    EXPECT_GE(outcome.peakResidentKiB, 23000);
  }
  // The counter-check: a shell that holds nothing stays below the limit, so the figures above come
  // from the variable and not from pages inherited at the fork.
  EXPECT_LT(runRedirected(shell("exit 0")).peakResidentKiB, 23000);
}

TEST_F(TimedRunTest, TerminalRunHasAn80By25TerminalOnAllThreeStreams) {
  // stty prints rows before columns, hence '25 80' for 80 by 25.
  RunOutcome outcome = runInTerminal(
      shell("test -t 0 && test -t 1 && test -t 2 && test \"$(stty size)\" = '25 80'"));
  EXPECT_TRUE(outcome.ok()) << outcome.exitStatus;
  EXPECT_EQ(runInTerminal(shell("exit 4")).exitStatus, 4);
}

// kordu draws its screen there in colour, whatever the benchmark runs in.
TEST_F(TimedRunTest, TerminalRunHasATerminalThatShowsTheScreenInColour) {
  testing::ScopedVariable term("TERM", "dumb");
  testing::ScopedVariable noColour("NO_COLOR", "1");
  RunOutcome outcome = runInTerminal(shell("test \"$TERM\" = xterm && test -z \"$NO_COLOR\""));
  EXPECT_TRUE(outcome.ok()) << outcome.exitStatus;
}

// This is far more than a terminal buffers. If drainTerminal did not keep reading, the writer
// would block until the timeout and ok() would be false.
TEST_F(TimedRunTest, TerminalRunReadsAwayLargeOutput) {
  EXPECT_TRUE(runInTerminal(shell("head -c 3000000 /dev/zero | tr '\\0' x")).ok());
}

TEST_F(TimedRunTest, AProgramThatNeverEndsIsStoppedAtTheTimeout) {
  RunOutcome redirected = runRedirected(shell("sleep 60", 1));
  EXPECT_TRUE(redirected.timedOut);
  EXPECT_FALSE(redirected.ok());
  // Needs the terminal: in a redirected run, standard input is /dev/null and read would end at
  // once.
  RunOutcome waitingForAKey = runInTerminal(shell("read key", 1));
  EXPECT_TRUE(waitingForAKey.timedOut);
}

TEST(RunInChild, GivesTheStatusOfTheWorkAndOneWhenItThrows) {
  EXPECT_EQ(runInChild([] { return 0; }), 0);
  EXPECT_EQ(runInChild([] { return 7; }), 7);
  // The lambda states its return type because a body that only throws would give void, which
  // std::function<int()> does not accept.
  EXPECT_EQ(runInChild([]() -> int { throw std::runtime_error("broken on purpose"); }), 1);
}

}  // namespace
}  // namespace kordu::bench
