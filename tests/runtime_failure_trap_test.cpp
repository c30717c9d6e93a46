/*
 * Exercises a failure trap that runs work, hands a raised failure to an armed handler, and throws
 * UnhandledFailure when no handler can take it. A test arms a handler, raises a failure inside
 * runTrapped, and the handler ends by calling leaveHandler, after which control comes back behind
 * the runTrapped call. Steps marked on the trap give a failure its position, which the report text
 * then prints. The last test drives the same path through runProgram, with the trap that belongs
 * to the run.
 */
#include <gtest/gtest.h>

#include <regex>

#include "common/failing_step.h"
#include "runtime/run/failure_trap.h"
#include "runtime/run/run.h"
#include "runtime/screen/redirected_screen.h"
#include "support/in_process_interpreters.h"
#include "support/injected_host_files.h"

namespace kordu::runtime {
namespace {

// GoogleTest builds a new fixture for each test, so no armed handler, marked step or last failure
// carries over from one test to the next.
class FailureTrapTest : public ::testing::Test {
 protected:
  void armTrap(Handler handler) { trap.armTrap(std::move(handler)); }
  void runTrapped(const std::function<void()>& work) { trap.runTrapped(work); }
  void leaveHandler() { trap.leaveHandler(); }
  FailureCode lastFailure() const { return trap.lastFailure(); }
  bool handlerRunning() const { return trap.handlerRunning(); }

  runtime::FailureTrap trap;
};

TEST_F(FailureTrapTest, FailureWithoutHandlerIsUnhandled) {
  bool continued = false;
  // The flag after raiseFailure proves that the call doesn't return: the rest of the work is
  // skipped. The failure's code can still be read from the trap after the exception has left it.
  EXPECT_THROW(runTrapped([&] {
                 raiseFailure(FailureCode::fileNotFound);
                 continued = true;
               }),
               UnhandledFailure);
  EXPECT_FALSE(continued);
  EXPECT_EQ(lastFailure(), FailureCode::fileNotFound);
}

TEST_F(FailureTrapTest, ArmedHandlerReceivesFailureAndWorkIsAbandoned) {
  FailureCode seen = FailureCode::none;
  bool continued = false;
  armTrap([&] {
    // The code has to be read before leaveHandler, because leaving resets it to none, as the
    // checks after runTrapped show.
    seen = lastFailure();
    EXPECT_TRUE(handlerRunning());
    leaveHandler();
  });
  runTrapped([&] {
    raiseFailure(FailureCode::pathNotFound);
    continued = true;
  });
  EXPECT_EQ(seen, FailureCode::pathNotFound);
  EXPECT_FALSE(continued);
  EXPECT_FALSE(handlerRunning());
  EXPECT_EQ(lastFailure(), FailureCode::none);
}

TEST_F(FailureTrapTest, HandlerStaysArmedAfterLeaving) {
  int calls = 0;
  armTrap([&] {
    ++calls;
    leaveHandler();
  });
  // One arming serves three separate stretches. If a failure used the handler up, the second round
  // would throw UnhandledFailure out of the test.
  for (int i = 0; i < 3; ++i)
    runTrapped([&] { raiseFailure(FailureCode::typeMismatch); });
  EXPECT_EQ(calls, 3);
}

TEST_F(FailureTrapTest, FailureInsideRunningHandlerIsUnhandled) {
  armTrap([&] { raiseFailure(FailureCode::badFileName); });
  try {
    runTrapped([&] { raiseFailure(FailureCode::fileNotFound); });
    FAIL() << "the handler's failure was swallowed";
  } catch (const UnhandledFailure& failure) {
    // The code reported is that of the handler's own failure, not fileNotFound, which started the
    // handler.
    EXPECT_EQ(failure.code(), FailureCode::badFileName);
  }
}

TEST_F(FailureTrapTest, UnhandledFailurePassesOuterTrappedStretches) {
  armTrap([&] { raiseFailure(FailureCode::badFileName); });
  // The inner stretch runs the handler, which fails in turn. The outer stretch has to let the
  // resulting UnhandledFailure through instead of ending normally.
  EXPECT_THROW(runTrapped([&] { runTrapped([&] { raiseFailure(FailureCode::fileNotFound); }); }),
               UnhandledFailure);
}

TEST_F(FailureTrapTest, ArmingTwiceLeavesOnlyTheSecondHandler) {
  std::string calls;
  armTrap([&] {
    calls += "first";
    leaveHandler();
  });
  armTrap([&] {
    calls += "second";
    leaveHandler();
  });
  runTrapped([&] { raiseFailure(FailureCode::diskFull); });
  EXPECT_EQ(calls, "second");
}

TEST_F(FailureTrapTest, ArmingInsideRunningHandlerDoesNotEndIt) {
  armTrap([&] {
    // The newly armed handler would leave cleanly if it got the diskFull failure, and runTrapped
    // would then return. The expected throw therefore shows that arming doesn't end the handler
    // already running.
    armTrap([&] { leaveHandler(); });
    EXPECT_TRUE(handlerRunning());
    raiseFailure(FailureCode::diskFull);
  });
  EXPECT_THROW(runTrapped([&] { raiseFailure(FailureCode::fileNotFound); }), UnhandledFailure);
}

TEST_F(FailureTrapTest, LeavingWithoutRunningHandlerRaisesResumeWithoutError) {
  try {
    // No runTrapped surrounds this call, so the failure reaches the test directly as a Failure.
    leaveHandler();
    FAIL() << "leaveHandler returned";
  } catch (const Failure& failure) {
    EXPECT_EQ(failure.code(), FailureCode::resumeWithoutError);
  }
}

TEST_F(FailureTrapTest, FailureTexts) {
  struct Case {
    int code;
    const char* text;
  };
  const Case cases[] = {
      {5, "Illegal function call"},
      {13, "Type mismatch"},
      {20, "RESUME without error"},
      {53, "File not found"},
      {61, "Disk full"},
      {62, "Input past end of file"},
      {64, "Bad file name"},
      {75, "Path/File access error"},
      {76, "Path not found"},
      {69, "Communication-buffer overflow"},
      {1, "Unprintable error"},
      {8, "Unprintable error"},
      {60, "Unprintable error"},
      {255, "Unprintable error"},
  };
  // Codes without a text of their own, such as 1 or 255, share one fallback text.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    EXPECT_EQ(failureText(static_cast<FailureCode>(c.code)), c.text);
  }
}

TEST_F(FailureTrapTest, ReportNamesLineNumberAndLocation) {
  struct Case {
    ReportLine line;
    std::string expected;
  };
  // Without a line number the wording changes from "of module" to "in module". Segment and offset
  // are padded to four upper-case hex digits, so 0x00FF prints as 00FF.
  const Case cases[] = {
      {ReportLine::none,
       "\r\nFile not found in line No line number in module DERIR    at address 0A1B:00FF\r\n"},
      {ReportLine::line55,
       "\r\nFile not found in line 55 of module DERIR    at address 0A1B:00FF\r\n"},
      {ReportLine::line89,
       "\r\nFile not found in line 89 of module DERIR    at address 0A1B:00FF\r\n"},
  };
  for (const auto& c : cases) {
    Failure failure(FailureCode::fileNotFound, {c.line, {0x0A1B, 0x00FF}});
    EXPECT_EQ(unhandledFailureReport(failure), c.expected);
  }
}

TEST_F(FailureTrapTest, AFailureIsPlacedAtTheStepMarkedLast) {
  trap.markStep({ReportLine::line58, {0x3100, 0x0050}});
  // The second mark replaces the first, and marks made before runTrapped still count for a failure
  // inside it.
  trap.markStep({ReportLine::line89, {0x3200, 0x0010}});
  try {
    runTrapped([&] { raiseFailure(FailureCode::fileNotFound); });
    FAIL() << "no handler is armed, yet the failure was swallowed";
  } catch (const UnhandledFailure& failure) {
    EXPECT_EQ(failure.position().line, ReportLine::line89);
    EXPECT_EQ(failure.position().location.segment, 0x3200);
    EXPECT_EQ(failure.position().location.offset, 0x0010);
  }
}

TEST(RunProgram, AlwaysEndsWithStatusZeroAndReportsAtTheMarkedStep) {
  testing::InjectedHostFiles host;
  RedirectedScreen lines;
  Console screen(lines);
  testing::UnstartableInterpreter interpreter(FailureCode::illegalFunctionCall);
  ::testing::internal::CaptureStdout();
  // The failure doesn't escape runProgram: it becomes a report on standard output, and the status
  // stays 0. Capturing has to start before this call to catch that text.
  int status = runProgram(host, host, screen, interpreter, {}, [&](runtime::Run& run) {
    run.trap.markStep({ReportLine::line55, {0x2300, 0x0020}});
    raiseFailure(FailureCode::typeMismatch);
  });
  std::string output = ::testing::internal::GetCapturedStdout();
  EXPECT_EQ(status, 0);
  EXPECT_EQ(output, "\r\nType mismatch in line 55 of module DERIR    at address 2300:0020\r\n");
}

}  // namespace
}  // namespace kordu::runtime
