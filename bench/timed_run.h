// Running one program for the benchmark and measuring it: the wall-clock time from
// fork to the end of the wait, and the peak resident memory of the process and of the
// children it waited for (wait4's ru_maxrss, which on Linux is the largest of them).
//
// Runs go through a small harness process whose own heap stays small, because a
// forked child starts with its parent's resident pages counted in its peak.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace kordu::bench {

struct TimedRun {
  std::string program;
  std::vector<std::string> arguments;
  std::string workingDirectory;
  std::string outputPath;  // standard output of a redirected run; /dev/null when empty
  int timeoutSeconds = 600;
  std::vector<std::string> environment{};  // "NAME=value" entries added to the environment
};

struct RunOutcome {
  double seconds = 0;
  long peakResidentKiB = 0;
  int exitStatus = -1;  // -1 when the program did not exit normally
  bool timedOut = false;
  bool ok() const { return exitStatus == 0 && !timedOut; }
};

// Standard input from /dev/null, standard output to `outputPath`, standard error
// inherited. COMSPEC is removed from the environment, so kordu starts the
// interpreter beside it.
RunOutcome runRedirected(const TimedRun& run);

// The program in a new 80 by 25 pseudo-terminal as its standard input, output and
// error, with TERM=xterm and NO_COLOR empty; everything it writes is read and
// thrown away. A program that waits for a key after a failure is ended at the
// timeout.
RunOutcome runInTerminal(const TimedRun& run);

// Runs `work` in a forked child and gives its exit status (1 when it throws, after
// printing the exception to standard error), so that the memory it takes never
// reaches the process that starts the timed runs.
int runInChild(const std::function<int()>& work);

}  // namespace kordu::bench
