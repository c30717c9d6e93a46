// The benchmark's runs: per size the generated folders, the interleaved timed rounds
// with their checks, and the counting runs.
//
// Per round, in this order and each from a fresh copy made (and synced) before its
// clock starts: kordu scan (standard output to a file), the full reference scan (each
// opening's lock held, as kordu holds it), the full reference scan that only asks for
// each lock, the minimal reference scan, kordu KILL, the full reference KILL, the
// minimal reference KILL, kordu scan in an 80x25 pseudo-terminal, and kordu-command's
// listing alone.
// kordu and the full reference run in the same slot folder one after the other (kordu's
// result moved aside in between), so that both read the same message directory from
// "kordu.cfg" and their standard output can be compared byte for byte.
#pragma once

#include <string>
#include <vector>

#include "bench_report.h"
#include "run_counts.h"
#include "timed_run.h"

namespace kordu::bench {

struct BenchOptions {
  std::vector<int> sizes{10, 100, 1000, 10000, 100000};
  int rounds = 5;
  bool smoke = false;
  bool referenceOnly = false;
  bool keep = false;
  std::string work;
  std::string kordu;
  std::string fullReference;
  std::string reference;  // the minimal reference
  std::string allocationCounter;
  int timeoutSeconds = 600;
  int countsUpTo = 10000;  // the counting runs at sizes up to this; 0: none
};

// The rounds that a size gets: sizes below 1,000 messages, whose runs take
// milliseconds, at least kSmallSizeRounds, so that their medians settle.
inline constexpr int kSmallSizeRounds = 21;
int roundsFor(const BenchOptions& options, int messages);

class Bench {
 public:
  // `root` is the existing work folder of this benchmark run.
  Bench(BenchOptions options, std::string root);

  // Generates the size's folders, runs its rounds and, when it is counted, its
  // counting runs. False when a check failed; the folders of the failing runs are
  // kept then.
  bool runSize(int messages, SizeResults& results);

 private:
  std::string slot(const char* name) const { return root_ + "/" + name; }
  bool prepareTemplates(int messages, SizeResults& results);
  bool prepareSlot(const std::string& slotPath, const std::string& from);
  bool park(const std::string& slotPath, const std::string& parked);

  TimedRun korduRun(const std::string& slotPath, std::vector<std::string> arguments) const;
  TimedRun fullRun(const std::string& slotPath, const char* mode) const;
  TimedRun minimalRun(const std::string& slotPath, const char* mode) const;
  TimedRun listingRun(const std::string& slotPath) const;

  bool record(SizeResults& results, Variant variant, const RunOutcome& outcome,
              const std::string& what);
  bool sameFiles(const std::string& korduSlot, const std::string& otherSlot,
                 const std::string& what);
  bool sameRun(const std::string& korduSlot, const std::string& fullSlot, const std::string& what);
  bool runRound(SizeResults& results);
  bool runReferenceRound(SizeResults& results);
  void countSize(SizeResults& results);
  bool clearSlots(const std::vector<std::string>& slots);

  BenchOptions options_;
  std::string root_;
  std::string inbox_;
  std::string processed_;
  CountingTools tools_;
};

// "/tmp/kb1/a/netmail" as kordu's configuration names it: "C:\tmp\kb1\a\netmail".
std::string dosName(const std::string& hostPath);

}  // namespace kordu::bench
