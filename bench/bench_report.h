// The benchmark's figures: per size the medians of the interleaved rounds, microseconds
// per message, peak resident memory and the ratios of kordu to the full and the minimal
// reference; the per-message counts of the counting runs; and the verdict on each
// target. Figures are printed, never asserted. kordu's scan is judged against the
// full reference that holds each opening's lock, as kordu's host layer holds it; the
// full reference that only asks for each lock is printed beside it.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "netmail_generator.h"
#include "run_counts.h"
#include "timed_run.h"

namespace kordu::bench {

enum class Variant {
  korduScan,
  fullScan,             // the full reference, holding each opening's lock as kordu does
  fullScanAskingLocks,  // the full reference asking for each lock only: a figure, never judged
  minimalScan,
  korduKill,
  fullKill,
  minimalKill,
  korduScanTerminal,
  commandListing,  // kordu-command's listing alone, as the scan has it run
};

struct SizeResults {
  InboxSummary inbox;
  int rounds = 0;
  std::map<Variant, std::vector<RunOutcome>> runs;
  std::map<Variant, RunCounts> counts;  // of the sizes that were counted
};

// The median of the run times in seconds; 0 without runs.
double medianSeconds(const std::vector<RunOutcome>& runs);

// The largest peak resident memory of the runs, in KiB.
long peakResidentKiB(const std::vector<RunOutcome>& runs);

// One table for one size: a row per variant that ran, then the counts per message.
void printSizeTable(const SizeResults& results);

// One line per target that the sizes measured allow to judge, "met" or "MISSED".
void printTargets(const std::vector<SizeResults>& sizes);

}  // namespace kordu::bench
