// The benchmark's figures: per size the medians of the interleaved rounds, their
// ratios, microseconds per message and peak resident memory, and the verdict on each
// target. Figures are printed, never asserted.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "netmail_generator.h"
#include "timed_run.h"

namespace kordu::bench {

enum class Variant { korduScan, referenceScan, korduKill, referenceKill, korduScanTerminal };

struct SizeResults {
  InboxSummary inbox;
  int rounds = 0;
  std::map<Variant, std::vector<RunOutcome>> runs;
};

// The median of the run times in seconds; 0 without runs.
double medianSeconds(const std::vector<RunOutcome>& runs);

// The largest peak resident memory of the runs, in KiB.
long peakResidentKiB(const std::vector<RunOutcome>& runs);

// One table for one size: a row per variant that ran.
void printSizeTable(const SizeResults& results);

// One line per target that the sizes measured allow to judge, "met" or "MISSED".
void printTargets(const std::vector<SizeResults>& sizes);

}  // namespace kordu::bench
