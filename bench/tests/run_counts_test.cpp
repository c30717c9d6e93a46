// The counting runs count what they claim: the allocations of the program's own
// process (each malloc and each new once, the child it starts not at all), the system
// calls of the program and its children, and the instructions of the program alone.
#include "run_counts.h"

#include <gtest/gtest.h>

#include "support/emulation.h"
#include "support/temp_dir.h"

namespace kordu::bench {
namespace {

TEST(StraceSummary, TotalCallsAreTheFourthColumnOfTheTotalRow) {
  struct Case {
    const char* label;
    std::string summary;
    std::optional<long> calls;
  } cases[] = {
      {"with errors",
       "% time     seconds  usecs/call     calls    errors syscall\n"
       "------ ----------- ----------- --------- --------- ----------------\n"
       " 22.19    0.176805      176805         1           wait4\n"
       " 16.36    0.130351          11     11018        11 openat\n"
       "------ ----------- ----------- --------- --------- ----------------\n"
       "100.00    0.796812          14     57313        45 total\n",
       57313},
      {"without errors", "100.00    0.000168           2        82           total\n", 82},
      {"no total row", "nothing traced\n", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(totalCallsOfStraceSummary(c.summary), c.calls);
  }
}

TEST(CallgrindOutput, TotalIsTheSummaryElseTheTotalsLine) {
  EXPECT_EQ(totalOfCallgrindOutput("version: 1\nevents: Ir\nsummary: 28792577\n\ntotals: 1\n"),
            28792577);
  EXPECT_EQ(totalOfCallgrindOutput("events: Ir\nfn=main\n16 3\ntotals: 4711\n"), 4711);
  EXPECT_EQ(totalOfCallgrindOutput("events: Ir\n"), std::nullopt);
}

class CountingRun : public testing::TempDirTest {
 protected:
  RunCounts count(std::vector<std::string> arguments, CountKinds kinds) {
    TimedRun probe{KORDU_BENCH_ALLOCATION_PROBE, std::move(arguments), dir.path().string(), "",
                   120};
    return countRun(
        probe, tools, kinds, [] { return true; }, dir.path().string());
  }

  CountingTools tools = CountingTools::find(KORDU_BENCH_ALLOCATION_COUNTER);
};

constexpr CountKinds kAllocations{.systemCalls = false, .instructions = false};
constexpr CountKinds kSystemCalls{.allocations = false, .instructions = false};
constexpr CountKinds kInstructions{.systemCalls = false, .allocations = false};

TEST_F(CountingRun, AllocationsAreTheProgramsOwnOneCountPerCall) {
  std::optional<long> none = count({"0", "0"}, kAllocations).allocations;
  std::optional<long> some = count({"5", "7"}, kAllocations).allocations;
  std::optional<long> withChild = count({"5", "7", "child"}, kAllocations).allocations;
  ASSERT_TRUE(none && some && withChild);
  EXPECT_EQ(*some - *none, 12);
  EXPECT_EQ(*withChild, *some);  // the child's six allocations are not counted
}

TEST_F(CountingRun, SystemCallsIncludeTheChildren) {
  if (tools.strace.empty()) GTEST_SKIP() << "no strace";
  std::optional<long> alone = count({"0", "0"}, kSystemCalls).systemCalls;
  std::optional<long> withChild = count({"0", "0", "child"}, kSystemCalls).systemCalls;
  ASSERT_TRUE(alone && withChild);
  EXPECT_GT(*alone, 0);
  // The child's start alone (execve, loading its libraries) makes it far more.
  EXPECT_GT(*withChild, *alone + 10);
}

TEST_F(CountingRun, InstructionsAreTheProgramsOwn) {
  KORDU_SKIP_UNDER_EMULATION(testing::EmulatorLimit::valgrindRunsNativeProgramsOnly);
  if (tools.valgrind.empty()) GTEST_SKIP() << "no valgrind";
  std::optional<long> alone = count({"0", "0"}, kInstructions).instructions;
  std::optional<long> busy = count({"100000", "0"}, kInstructions).instructions;
  std::optional<long> withChild = count({"0", "0", "child"}, kInstructions).instructions;
  ASSERT_TRUE(alone && busy && withChild);
  EXPECT_GT(*busy, *alone + 100000);
  // A counted child would about double them: its start costs what the probe's does.
  EXPECT_LT(*withChild, *alone + *alone / 4);
}

TEST_F(CountingRun, AFailingRunGivesNoCount) {
  EXPECT_FALSE(count({"1"}, kAllocations).allocations);  // the probe's exit status 2
}

}  // namespace
}  // namespace kordu::bench
