/*
 * Turns the measured runs and counts of each size into printed tables and verdicts. A size's table
 * walks kRows and prints a row for each variant that has runs, then the counts per message. The
 * targets are judged over the whole list of sizes, because some of them compare one size with
 * another. Both paths only read the results and share the helpers for medians, ratios and
 * per-message figures. A missing variant or count comes back from these helpers as null or an
 * empty optional, and the line that needs it is left out or shows a dash.
 */
#include "bench_report.h"

#include <algorithm>
#include <cstdio>
#include <optional>
#include <tuple>

namespace kordu::bench {
namespace {

constexpr double kRatioAtSmallSizes = 1.2;  // at 10 and 100 messages
constexpr double kRatioAtLargeSizes = 1.1;  // at 10,000 and 100,000 messages
// The verdict texts spell out this limit and the ones for system calls, growth, memory and the
// terminal as plain text, such as "(below 0.05)", so a changed number has to be changed there too.
// The two ratio limits above are formatted into their text from the constant.
constexpr double kAllocationsPerMessage = 0.05;
constexpr double kSystemCallMargin = 0.3;
constexpr int kCountsJudgedFrom = 10000;  // below, a run's start outweighs its messages
constexpr double kPerMessageGrowth = 1.3;
constexpr long kPeakLimitKiB = 4 * 1024;
constexpr double kPeakGrowth = 1.10;  // "flat": within 10 % of the smallest size's peak
constexpr double kTerminalRatio = 2.0;

struct VariantRow {
  Variant variant;
  const char* label;
};

// The order here is the order of the printed rows. The third label, "the same", refers to the row
// above it, so these two must stay together. A variant without an entry gets no row in the table,
// and labelOf has no name for it.
constexpr VariantRow kRows[] = {
    {Variant::korduScan, "kordu scan, redirected"},
    {Variant::fullScan, "full reference scan"},
    {Variant::fullScanAskingLocks, "  the same, locks asked"},
    {Variant::minimalScan, "minimal reference scan"},
    {Variant::korduKill, "kordu KILL"},
    {Variant::fullKill, "full reference KILL"},
    {Variant::minimalKill, "minimal reference KILL"},
    {Variant::korduScanTerminal, "kordu scan, terminal"},
    {Variant::commandListing, "kordu-command dir alone"},
};

// What a row's ratio column shows: kordu's time over a reference's, or the terminal
// scan's over the redirected one's.
struct Comparison {
  Variant top;
  Variant bottom;
  const char* label;
};

// The ratio stands on the reference's row, not on kordu's: the row of fullScan shows korduScan
// over fullScan. The terminal row is the one that has itself on top. Variants that reach the
// default print no ratio.
std::optional<Comparison> comparisonFor(Variant variant) {
  switch (variant) {
    case Variant::fullScan:
    case Variant::fullScanAskingLocks:
    case Variant::minimalScan:
      return Comparison{Variant::korduScan, variant, "kordu /"};
    case Variant::fullKill:
    case Variant::minimalKill:
      return Comparison{Variant::korduKill, variant, "kordu /"};
    case Variant::korduScanTerminal:
      return Comparison{variant, Variant::korduScan, "/ redirected"};
    default:
      return std::nullopt;
  }
}

// Null stands both for a variant that is absent and for one with an empty list, so a non-null
// result holds at least one run.
const std::vector<RunOutcome>* runsOf(const SizeResults& results, Variant variant) {
  auto found = results.runs.find(variant);
  return found == results.runs.end() || found->second.empty() ? nullptr : &found->second;
}

// Empty when either side has no runs or when the bottom median is not positive, which keeps zero
// out of the division. Medians of 0.33 s over 0.30 s give 1.1.
std::optional<double> ratio(const SizeResults& results, Variant top, Variant bottom) {
  const auto* topRuns = runsOf(results, top);
  const auto* bottomRuns = runsOf(results, bottom);
  if (topRuns == nullptr || bottomRuns == nullptr || medianSeconds(*bottomRuns) <= 0) return {};
  return medianSeconds(*topRuns) / medianSeconds(*bottomRuns);
}

// The variant must have runs, because the pointer from runsOf is dereferenced directly; callers
// test runsOf first. A median of 0.25 s for 10,000 messages gives 25.
double microsecondsPerMessage(const SizeResults& results, Variant variant) {
  return medianSeconds(*runsOf(results, variant)) * 1e6 / results.inbox.messages;
}

const char* labelOf(Variant variant) {
  for (const VariantRow& row : kRows) {
    if (row.variant == variant) return row.label;
  }
  return "";
}

void printRow(const SizeResults& results, const VariantRow& row) {
  const auto* runs = runsOf(results, row.variant);
  if (runs == nullptr) return;
  std::printf("  %-26s %10.1f %9.2f %9ld", row.label, medianSeconds(*runs) * 1e3,
              microsecondsPerMessage(results, row.variant), peakResidentKiB(*runs));
  if (auto comparison = comparisonFor(row.variant)) {
    if (auto factor = ratio(results, comparison->top, comparison->bottom)) {
      std::printf("   %s %5.2f x", comparison->label, *factor);
    }
  }
  std::printf("\n");
}

// The member pointer picks the field of RunCounts, so one function serves system calls,
// allocations and instructions. The result is empty when the variant was not counted or the field
// holds no value; a counted zero is a value and gives 0.
std::optional<double> perMessage(const SizeResults& results, Variant variant,
                                 std::optional<long> RunCounts::*count) {
  auto found = results.counts.find(variant);
  if (found == results.counts.end() || !(found->second.*count)) return std::nullopt;
  return static_cast<double>(*(found->second.*count)) / results.inbox.messages;
}

// The dash keeps the column width, so that a count that could not be had is not mistaken for zero.
void printCount(std::optional<double> value, int width, int decimals) {
  if (value) {
    std::printf(" %*.*f", width, decimals, *value);
  } else {
    std::printf(" %*s", width, "-");
  }
}

void printCounts(const SizeResults& results) {
  if (results.counts.empty()) return;
  std::printf("  %-26s %12s %12s %12s\n", "per message", "system calls", "allocations",
              "instructions");
  // The map is sorted by its key, so these rows follow the order of the Variant enum and not that
  // of kRows.
  for (const auto& [variant, counts] : results.counts) {
    std::printf("  %-26s", labelOf(variant));
    printCount(perMessage(results, variant, &RunCounts::systemCalls), 12, 2);
    printCount(perMessage(results, variant, &RunCounts::allocations), 12, 4);
    printCount(perMessage(results, variant, &RunCounts::instructions), 12, 0);
    std::printf("\n");
  }
  std::printf(
      "  (system calls: the program and the processes it starts; allocations and\n"
      "   instructions: the program's own process; one counting run each)\n");
}

// The caller decides "met" on the unrounded value, while two decimals are printed: a ratio of
// 1.204 against a limit of 1.2 shows as 1.20 and MISSED.
void verdict(const std::string& target, double value, bool met, const char* unit) {
  std::printf("  %-62s %9.2f%s  %s\n", target.c_str(), value, unit, met ? "met" : "MISSED");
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
    double limit = 0;
    if (messages == 10 || messages == 100) limit = kRatioAtSmallSizes;
    if (messages == 10000 || messages == 100000) limit = kRatioAtLargeSizes;
    // Zero marks a size without a ratio target, such as 1000 messages.
    if (limit == 0) continue;
    char bound[64];
    std::snprintf(bound, sizeof bound, " (at most %.1f) at %d", limit, messages);
    if (auto factor = ratio(results, Variant::korduScan, Variant::fullScan)) {
      verdict(std::string("scan time / full reference") + bound, *factor, *factor <= limit, " x");
    }
    if (auto factor = ratio(results, Variant::korduKill, Variant::fullKill)) {
      verdict(std::string("KILL time / full reference") + bound, *factor, *factor <= limit, " x");
    }
  }
}

void judgeCounts(const std::vector<SizeResults>& sizes) {
  for (const auto& results : sizes) {
    if (results.inbox.messages < kCountsJudgedFrom) continue;
    std::string at = " at " + std::to_string(results.inbox.messages);
    if (auto allocations = perMessage(results, Variant::korduScan, &RunCounts::allocations)) {
      // The comparison is strict: 499 allocations at 10,000 messages give 0.0499 and meet the
      // target, 500 give 0.05 and miss it.
      verdict("scan heap allocations per message (below 0.05)" + at, *allocations,
              *allocations < kAllocationsPerMessage, "");
    }
    for (auto [kordu, full, mode] : {std::tuple{Variant::korduScan, Variant::fullScan, "scan"},
                                     std::tuple{Variant::korduKill, Variant::fullKill, "KILL"}}) {
      auto own = perMessage(results, kordu, &RunCounts::systemCalls);
      auto reference = perMessage(results, full, &RunCounts::systemCalls);
      if (!own || !reference) continue;
      // A difference is judged here, not a ratio: 4.25 calls against the reference's 4.00 give
      // 0.25 and meet the target. A negative value, with kordu making fewer calls, meets it as
      // well.
      verdict(std::string(mode) + " system calls per message - full reference's (at most 0.3)" + at,
              *own - *reference, *own - *reference <= kSystemCallMargin, "");
    }
  }
}

void judgePerMessageGrowth(const std::vector<SizeResults>& sizes) {
  // 1000 messages is the fixed base of the comparison; if that size was not measured, no growth
  // line is printed. With 20 us per message there and 25 us at 100,000, the growth is 1.25 and
  // within the limit.
  const SizeResults* small = sizeOf(sizes, 1000);
  if (small == nullptr) return;
  for (int messages : {10000, 100000}) {
    const SizeResults* large = sizeOf(sizes, messages);
    if (large == nullptr) continue;
    for (Variant variant : {Variant::korduScan, Variant::korduKill}) {
      if (runsOf(*small, variant) == nullptr || runsOf(*large, variant) == nullptr) continue;
      double growth =
          microsecondsPerMessage(*large, variant) / microsecondsPerMessage(*small, variant);
      verdict(std::string(variant == Variant::korduScan ? "scan" : "KILL") + " us/message at " +
                  std::to_string(messages) + " / at 1000 (at most 1.3)",
              growth, growth <= kPerMessageGrowth, " x");
    }
  }
}

void judgeMemory(const std::vector<SizeResults>& sizes) {
  long smallest = 0;
  long largest = 0;
  for (const auto& results : sizes) {
    // The worst peak over kordu's three variants at this size. It stays 0 when none of them ran,
    // as in rounds with the references alone, and the size is then passed over.
    long peak = 0;
    for (Variant variant : {Variant::korduScan, Variant::korduKill, Variant::korduScanTerminal}) {
      if (const auto* runs = runsOf(results, variant))
        peak = std::max(peak, peakResidentKiB(*runs));
    }
    if (peak == 0) continue;
    verdict(
        "kordu peak resident memory, MiB (below 4) at " + std::to_string(results.inbox.messages),
        peak / 1024.0, peak < kPeakLimitKiB, "");
    // These hold the peaks of the first and the last size that has one, not the lowest and highest
    // peak. The growth figure therefore relies on the sizes being listed in ascending order. Peaks
    // of 3000 and then 3200 KiB give about 1.07.
    if (smallest == 0) smallest = peak;
    largest = peak;
  }
  if (sizes.size() > 1 && smallest > 0) {
    double growth = static_cast<double>(largest) / smallest;
    verdict("kordu peak, largest size / smallest size (at most 1.10)", growth,
            growth <= kPeakGrowth, " x");
  }
}

void judgeTerminal(const std::vector<SizeResults>& sizes) {
  for (const auto& results : sizes) {
    if (auto factor = ratio(results, Variant::korduScanTerminal, Variant::korduScan)) {
      verdict("terminal scan / redirected scan (at most 2) at " +
                  std::to_string(results.inbox.messages),
              *factor, *factor <= kTerminalRatio, " x");
    }
  }
}

// Picks the size by its message count, so the order of the list does not matter here. The time is
// printed as a figure and has no verdict.
void printListingFigure(const std::vector<SizeResults>& sizes) {
  const SizeResults* largest = nullptr;
  for (const auto& results : sizes) {
    if (runsOf(results, Variant::commandListing) != nullptr &&
        (largest == nullptr || results.inbox.messages > largest->inbox.messages)) {
      largest = &results;
    }
  }
  if (largest == nullptr) return;
  std::printf(
      "  %-62s %9.1f ms  (figure)\n",
      ("kordu-command alone, listing " + std::to_string(largest->inbox.messages) + " messages")
          .c_str(),
      medianSeconds(*runsOf(*largest, Variant::commandListing)) * 1e3);
}

}  // namespace

double medianSeconds(const std::vector<RunOutcome>& runs) {
  if (runs.empty()) return 0;
  // Sorting works on a copy of the times, which leaves the runs in the order they were made.
  std::vector<double> seconds;
  for (const auto& run : runs)
    seconds.push_back(run.seconds);
  std::sort(seconds.begin(), seconds.end());
  // For an odd number of runs this is the index of the middle one: times 3, 1, 2 give 2. For an
  // even number the two around the middle are averaged: 4, 1, 2, 3 give 2.5.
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
  std::printf("  %-26s %10s %9s %9s   %s\n", "run", "median ms", "us/msg", "peak KiB", "ratio");
  for (const VariantRow& row : kRows)
    printRow(results, row);
  printCounts(results);
}

void printTargets(const std::vector<SizeResults>& sizes) {
  std::printf("\nTargets (medians of the interleaved rounds; counts from the counting runs):\n");
  judgeRatios(sizes);
  judgeCounts(sizes);
  judgePerMessageGrowth(sizes);
  judgeMemory(sizes);
  judgeTerminal(sizes);
  printListingFigure(sizes);
}

}  // namespace kordu::bench
