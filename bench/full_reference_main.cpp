// kordu_reference_full: every step of kordu's scan or clean-up ("kill") that kordu's
// behaviour requires, each at its cheapest, as the benchmark's yardstick.
// "scan-holding-locks", the scan that kordu's is judged against, holds the lock of each
// opening that kordu locks until its close, as kordu's host layer holds it to show
// other programs that the file is open; "scan" only asks for each lock, a figure. Run
// in the folder that holds "kordu.cfg", with standard output redirected; it starts the
// "kordu-command" that stands beside it, as kordu starts the one beside kordu.
// Exit status 0 when done, 1 on a host failure, 2 for a bad command line, 3 for a run
// that the full reference does not model.
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>

#include "full_reference_cleanup.h"
#include "full_reference_scan.h"
#include "reference_files.h"
#include "reference_rules.h"

namespace {

// Without a COMSPEC entry kordu runs the interpreter from the folder of its own
// executable, which it learns from /proc/self/exe.
std::string interpreterBesideThisProgram() {
  if (std::getenv("COMSPEC") != nullptr) {
    throw kordu::bench::UnsupportedInput("COMSPEC names the interpreter");
  }
  char path[PATH_MAX];
  ssize_t length = ::readlink("/proc/self/exe", path, sizeof path - 1);
  if (length < 0) kordu::bench::failSystem("readlink /proc/self/exe");
  std::string program(path, static_cast<std::size_t>(length));
  return program.substr(0, program.rfind('/') + 1) + "kordu-command";
}

}  // namespace

int main(int argc, char** argv) {
  const std::string mode = argc == 2 ? argv[1] : "";
  if (mode != "scan" && mode != "scan-holding-locks" && mode != "kill") {
    std::fprintf(stderr,
                 "usage: kordu_reference_full scan|scan-holding-locks|kill"
                 "   (in the folder of kordu.cfg)\n");
    return 2;
  }
  using kordu::bench::LockRule;
  try {
    if (mode == "kill") {
      kordu::bench::fullReferenceCleanup();
    } else {
      kordu::bench::fullReferenceScan(interpreterBesideThisProgram(),
                                      mode == "scan" ? LockRule::tested : LockRule::held);
    }
  } catch (const kordu::bench::UnsupportedInput& unsupported) {
    std::fprintf(stderr, "kordu_reference_full: %s\n", unsupported.what());
    return 3;
  } catch (const std::exception& failure) {
    std::fprintf(stderr, "kordu_reference_full: %s\n", failure.what());
    return 1;
  }
  return 0;
}
