// kordu's scan is judged against the full reference that holds each opening's
// lock, as kordu does; the full reference that only asks for each lock is
// printed beside it and judged nowhere.
#include "bench_report.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace kordu::bench {
namespace {

std::vector<RunOutcome> runTaking(double seconds) {
  return {RunOutcome{.seconds = seconds, .peakResidentKiB = 2048, .exitStatus = 0}};
}

// One round of a size with the scan times given, in seconds.
SizeResults scannedIn(int messages, double kordu, double holdingLocks, double askingLocks) {
  SizeResults results;
  results.inbox.messages = messages;
  results.rounds = 1;
  results.runs[Variant::korduScan] = runTaking(kordu);
  results.runs[Variant::fullScan] = runTaking(holdingLocks);
  results.runs[Variant::fullScanAskingLocks] = runTaking(askingLocks);
  return results;
}

// The printed line that begins with `start` (after the indent), or "".
std::string lineBeginning(const std::string& output, const std::string& start) {
  std::istringstream lines(output);
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("  " + start, 0) == 0) return line;
  }
  return "";
}

bool endsWith(const std::string& text, const std::string& end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// Each case's verdict turns the other way when judged against the reference
// that only asks for the locks.
TEST(BenchTargets, ScanTimeIsJudgedAgainstTheFullReferenceHoldingLocks) {
  struct Case {
    int messages;
    double kordu;
    double holdingLocks;
    double askingLocks;
    const char* target;
    const char* verdict;
  };
  const Case cases[] = {
      {10, 1.15, 1.00, 0.80, "scan time / full reference (at most 1.2) at 10", "1.15 x  met"},
      {10000, 1.15, 1.00, 1.10, "scan time / full reference (at most 1.1) at 10000",
       "1.15 x  MISSED"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.target);
    ::testing::internal::CaptureStdout();
    printTargets({scannedIn(c.messages, c.kordu, c.holdingLocks, c.askingLocks)});
    const std::string output = ::testing::internal::GetCapturedStdout();
    const std::string line = lineBeginning(output, c.target);
    EXPECT_TRUE(endsWith(line, c.verdict)) << output;
  }
}

TEST(BenchTargets, ScanSystemCallsAreJudgedAgainstTheFullReferenceHoldingLocks) {
  SizeResults results = scannedIn(10000, 1.0, 1.0, 1.0);
  results.counts[Variant::korduScan].systemCalls = 52000;
  results.counts[Variant::fullScan].systemCalls = 50000;
  ::testing::internal::CaptureStdout();
  printTargets({results});
  const std::string output = ::testing::internal::GetCapturedStdout();
  const std::string line = lineBeginning(
      output, "scan system calls per message - full reference's (at most 0.3) at 10000");
  EXPECT_TRUE(endsWith(line, "0.20  met")) << output;
}

TEST(BenchTable, TheFullReferenceRowHoldsLocksAndTheAskingOneIsAFigureBesideIt) {
  ::testing::internal::CaptureStdout();
  printSizeTable(scannedIn(1000, 1.05, 1.00, 0.50));
  const std::string output = ::testing::internal::GetCapturedStdout();
  EXPECT_TRUE(endsWith(lineBeginning(output, "full reference scan "), "kordu /  1.05 x")) << output;
  EXPECT_TRUE(endsWith(lineBeginning(output, "  the same, locks asked "), "kordu /  2.10 x"))
      << output;
}

}  // namespace
}  // namespace kordu::bench
