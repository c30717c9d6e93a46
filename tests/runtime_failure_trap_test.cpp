#include <gtest/gtest.h>

#include <regex>

#include "runtime/run/failure_trap.h"

namespace kordu::runtime {
namespace {

class FailureTrap : public ::testing::Test {
 protected:
  void SetUp() override { resetTrap(); }
  void TearDown() override { resetTrap(); }
};

TEST_F(FailureTrap, FailureWithoutHandlerIsUnhandled) {
  bool continued = false;
  EXPECT_THROW(runTrapped([&] {
                 raiseFailure(FailureCode::fileNotFound);
                 continued = true;
               }),
               UnhandledFailure);
  EXPECT_FALSE(continued);
  EXPECT_EQ(lastFailure(), FailureCode::fileNotFound);
}

TEST_F(FailureTrap, ArmedHandlerReceivesFailureAndWorkIsAbandoned) {
  FailureCode seen = FailureCode::none;
  bool continued = false;
  armTrap([&] {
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

TEST_F(FailureTrap, HandlerStaysArmedAfterLeaving) {
  int calls = 0;
  armTrap([&] {
    ++calls;
    leaveHandler();
  });
  for (int i = 0; i < 3; ++i)
    runTrapped([] { raiseFailure(FailureCode::typeMismatch); });
  EXPECT_EQ(calls, 3);
}

TEST_F(FailureTrap, FailureInsideRunningHandlerIsUnhandled) {
  armTrap([] { raiseFailure(FailureCode::badFileName); });
  try {
    runTrapped([] { raiseFailure(FailureCode::fileNotFound); });
    FAIL() << "the handler's failure was swallowed";
  } catch (const UnhandledFailure& failure) {
    EXPECT_EQ(failure.code(), FailureCode::badFileName);
  }
}

TEST_F(FailureTrap, UnhandledFailurePassesOuterTrappedStretches) {
  armTrap([] { raiseFailure(FailureCode::badFileName); });
  EXPECT_THROW(runTrapped([] { runTrapped([] { raiseFailure(FailureCode::fileNotFound); }); }),
               UnhandledFailure);
}

TEST_F(FailureTrap, ArmingTwiceLeavesOnlyTheSecondHandler) {
  std::string calls;
  armTrap([&] {
    calls += "first";
    leaveHandler();
  });
  armTrap([&] {
    calls += "second";
    leaveHandler();
  });
  runTrapped([] { raiseFailure(FailureCode::diskFull); });
  EXPECT_EQ(calls, "second");
}

TEST_F(FailureTrap, ArmingInsideRunningHandlerDoesNotEndIt) {
  armTrap([] {
    armTrap([] { leaveHandler(); });
    EXPECT_TRUE(handlerRunning());
    raiseFailure(FailureCode::diskFull);
  });
  EXPECT_THROW(runTrapped([] { raiseFailure(FailureCode::fileNotFound); }), UnhandledFailure);
}

TEST_F(FailureTrap, LeavingWithoutRunningHandlerRaisesResumeWithoutError) {
  try {
    leaveHandler();
    FAIL() << "leaveHandler returned";
  } catch (const Failure& failure) {
    EXPECT_EQ(failure.code(), FailureCode::resumeWithoutError);
  }
}

TEST_F(FailureTrap, FailureTexts) {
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
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    EXPECT_EQ(failureText(static_cast<FailureCode>(c.code)), c.text);
  }
}

TEST_F(FailureTrap, ReportNamesLineNumberAndLocation) {
  struct Case {
    ReportLine line;
    std::string expected;
  };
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

TEST_F(FailureTrap, StepLocationsAreFixedPerStep) {
  auto positionAt = [](int step) {
    if (step == 1) {
      markStep(ReportLine::line58);
    } else {
      markStep(ReportLine::line58);
    }
    return currentStep();
  };
  StepPosition first = positionAt(1);
  StepPosition again = positionAt(1);
  StepPosition second = positionAt(2);
  EXPECT_EQ(first.line, ReportLine::line58);
  EXPECT_EQ(first.location.offset, again.location.offset);
  EXPECT_EQ(first.location.segment, again.location.segment);
  EXPECT_NE(first.location.offset, second.location.offset);
}

TEST_F(FailureTrap, RunProgramAlwaysEndsWithStatusZero) {
  EXPECT_EQ(runProgram([] { endRun(); }), 0);
  resetTrap();
  ::testing::internal::CaptureStdout();
  // The step marker is the program's own state: a run begins by marking its
  // first step, as runKordu does, or it reports an earlier test's position.
  int status = runProgram([] {
    markStep(ReportLine::none);
    raiseFailure(FailureCode::typeMismatch);
  });
  std::string output = ::testing::internal::GetCapturedStdout();
  EXPECT_EQ(status, 0);
  EXPECT_TRUE(std::regex_search(output, std::regex("^\r\nType mismatch in line No line number")))
      << output;
}

}  // namespace
}  // namespace kordu::runtime
