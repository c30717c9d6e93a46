// Counting runs: extra runs of a program that count what it does instead of timing it.
//
//   system calls   `strace -f -c`: the program and every process it starts (kordu's and
//                  the full reference's kordu-command included), errors included;
//   allocations    the preload library kordu_allocation_counter: heap allocations of
//                  the program's own process, not of the processes it starts;
//   instructions   `valgrind --tool=callgrind`: the total Ir of the program's own
//                  process (children run natively, uncounted).
//
// strace and valgrind are needed only here; a count whose tool is missing stays empty.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "timed_run.h"

namespace kordu::bench {

struct RunCounts {
  std::optional<long> systemCalls;
  std::optional<long> allocations;
  std::optional<long> instructions;
};

struct CountingTools {
  std::string strace;             // empty when not found
  std::string valgrind;           // empty when not found
  std::string allocationCounter;  // the preload library

  // strace and valgrind as found in PATH.
  static CountingTools find(std::string allocationCounter);
};

// Which counts to take.
struct CountKinds {
  bool systemCalls = true;
  bool allocations = true;
  bool instructions = true;
};

// Each count from a run of its own: `prepare` makes the fresh copy that `run` works
// on before each of them (false when it could not). The tools' files go to the
// existing folder `scratch`. A count stays empty when its tool is missing, its run did
// not end with exit status 0, or its file does not hold a count.
RunCounts countRun(const TimedRun& run, const CountingTools& tools, const CountKinds& kinds,
                   const std::function<bool()>& prepare, const std::string& scratch);

// The calls of the "total" row of an `strace -c` summary.
std::optional<long> totalCallsOfStraceSummary(std::string_view summary);

// The "summary:" (or else "totals:") count of a callgrind output file.
std::optional<long> totalOfCallgrindOutput(std::string_view output);

}  // namespace kordu::bench
