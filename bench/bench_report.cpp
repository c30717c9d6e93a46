#include "bench_report.h"

#include <algorithm>
#include <cstdio>
#include <optional>

namespace kordu::bench {
namespace {

constexpr double kRatioToReference = 1.5;
constexpr double kPerMessageGrowth = 1.3;
constexpr long kPeakLimitKiB = 8 * 1024;
constexpr double kPeakGrowth = 1.10;  // "not growing": within 10 % of the smallest size's peak
constexpr double kTerminalRatio = 2.0;

struct VariantRow {
  Variant variant;
  const char* label;
  std::optional<Variant> comparedWith;
  const char* comparison;
};

constexpr VariantRow kRows[] = {
    {Variant::korduScan, "kordu scan, redirected", Variant::referenceScan, "reference scan"},
    {Variant::referenceScan, "reference scan", std::nullopt, ""},
    {Variant::korduKill, "kordu KILL", Variant::referenceKill, "reference KILL"},
    {Variant::referenceKill, "reference KILL", std::nullopt, ""},
    {Variant::korduScanTerminal, "kordu scan, terminal", Variant::korduScan, "redirected scan"},
};

const std::vector<RunOutcome>* runsOf(const SizeResults& results, Variant variant) {
  auto found = results.runs.find(variant);
  return found == results.runs.end() || found->second.empty() ? nullptr : &found->second;
}

std::optional<double> ratio(const SizeResults& results, Variant top, Variant bottom) {
  const auto* topRuns = runsOf(results, top);
  const auto* bottomRuns = runsOf(results, bottom);
  if (topRuns == nullptr || bottomRuns == nullptr || medianSeconds(*bottomRuns) <= 0) return {};
  return medianSeconds(*topRuns) / medianSeconds(*bottomRuns);
}

double microsecondsPerMessage(const SizeResults& results, Variant variant) {
  return medianSeconds(*runsOf(results, variant)) * 1e6 / results.inbox.messages;
}

void printRow(const SizeResults& results, const VariantRow& row) {
  const auto* runs = runsOf(results, row.variant);
  if (runs == nullptr) return;
  std::printf("  %-24s %10.1f %9.1f %9ld", row.label, medianSeconds(*runs) * 1e3,
              microsecondsPerMessage(results, row.variant), peakResidentKiB(*runs));
  std::optional<double> factor =
      row.comparedWith ? ratio(results, row.variant, *row.comparedWith) : std::nullopt;
  if (factor) std::printf("   %5.2f x %s", *factor, row.comparison);
  std::printf("\n");
}

void verdict(const std::string& target, double value, double limit, const char* unit) {
  std::printf("  %-58s %9.2f%s  %s\n", target.c_str(), value, unit,
              value <= limit ? "met" : "MISSED");
}

const SizeResults* sizeOf(const std::vector<SizeResults>& sizes, int messages) {
  for (const auto& results : sizes) {
    if (results.inbox.messages == messages) return &results;
  }
  return nullptr;
}

void judgeRatios(const std::vector<SizeResults>& sizes) {
  for (const auto& results : sizes) {
    int messages = results.inbox.messages;
    std::string at = " at " + std::to_string(messages);
    if (messages >= 10000) {
      if (auto factor = ratio(results, Variant::korduScan, Variant::referenceScan)) {
        verdict("scan time / reference (at most 1.5)" + at, *factor, kRatioToReference, " x");
      }
      if (auto factor = ratio(results, Variant::korduKill, Variant::referenceKill)) {
        verdict("KILL time / reference (at most 1.5)" + at, *factor, kRatioToReference, " x");
      }
    }
    if (auto factor = ratio(results, Variant::korduScanTerminal, Variant::korduScan)) {
      verdict("terminal scan / redirected scan (at most 2)" + at, *factor, kTerminalRatio, " x");
    }
  }
}

void judgePerMessageGrowth(const std::vector<SizeResults>& sizes) {
  const SizeResults* small = sizeOf(sizes, 1000);
  const SizeResults* large = sizeOf(sizes, 100000);
  if (small == nullptr || large == nullptr) return;
  for (Variant variant : {Variant::korduScan, Variant::korduKill}) {
    if (runsOf(*small, variant) == nullptr || runsOf(*large, variant) == nullptr) continue;
    double growth =
        microsecondsPerMessage(*large, variant) / microsecondsPerMessage(*small, variant);
    verdict(std::string(variant == Variant::korduScan ? "scan" : "KILL") +
                " us/message at 100000 / at 1000 (at most 1.3)",
            growth, kPerMessageGrowth, " x");
  }
}

void judgeMemory(const std::vector<SizeResults>& sizes) {
  long smallest = 0;
  long largest = 0;
  for (const auto& results : sizes) {
    long peak = 0;
    for (Variant variant : {Variant::korduScan, Variant::korduKill, Variant::korduScanTerminal}) {
      if (const auto* runs = runsOf(results, variant))
        peak = std::max(peak, peakResidentKiB(*runs));
    }
    if (peak == 0) continue;
    verdict(
        "kordu peak resident memory, MiB (below 8) at " + std::to_string(results.inbox.messages),
        peak / 1024.0, kPeakLimitKiB / 1024.0 - 1e-9, "");
    if (smallest == 0) smallest = peak;
    largest = peak;
  }
  if (sizes.size() > 1 && smallest > 0) {
    verdict("kordu peak, largest size / smallest size (at most 1.10)",
            static_cast<double>(largest) / smallest, kPeakGrowth, " x");
  }
}

}  // namespace

double medianSeconds(const std::vector<RunOutcome>& runs) {
  if (runs.empty()) return 0;
  std::vector<double> seconds;
  for (const auto& run : runs)
    seconds.push_back(run.seconds);
  std::sort(seconds.begin(), seconds.end());
  std::size_t middle = seconds.size() / 2;
  return seconds.size() % 2 == 1 ? seconds[middle] : (seconds[middle - 1] + seconds[middle]) / 2;
}

long peakResidentKiB(const std::vector<RunOutcome>& runs) {
  long peak = 0;
  for (const auto& run : runs)
    peak = std::max(peak, run.peakResidentKiB);
  return peak;
}

void printSizeTable(const SizeResults& results) {
  const InboxSummary& inbox = results.inbox;
  std::printf("\n%d messages (%d new requests, %d already marked, %d other files), %d round%s\n",
              inbox.messages, inbox.newRequests, inbox.markedRequests, inbox.otherFiles,
              results.rounds, results.rounds == 1 ? "" : "s");
  std::printf("  %-24s %10s %9s %9s   %s\n", "run", "median ms", "us/msg", "peak KiB", "ratio");
  for (const VariantRow& row : kRows)
    printRow(results, row);
}

void printTargets(const std::vector<SizeResults>& sizes) {
  std::printf("\nTargets (medians of the interleaved rounds):\n");
  judgeRatios(sizes);
  judgePerMessageGrowth(sizes);
  judgeMemory(sizes);
}

}  // namespace kordu::bench
