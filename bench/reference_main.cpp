// kordu_reference: the file work of kordu's scan ("scan DIR") or clean-up ("kill DIR")
// with the fewest system calls, as the benchmark's yardstick. DIR is a host path.
// Exit status 0 when done, 1 on a host failure, 2 for a bad command line, 3 for input
// that the reference does not model.
#include <cstdio>
#include <cstring>
#include <exception>
#include <system_error>

#include "reference_cleanup.h"
#include "reference_rules.h"
#include "reference_scan.h"

int main(int argc, char** argv) {
  if (argc != 3 || (std::strcmp(argv[1], "scan") != 0 && std::strcmp(argv[1], "kill") != 0)) {
    std::fprintf(stderr, "usage: kordu_reference scan|kill MESSAGE-DIRECTORY\n");
    return 2;
  }
  try {
    if (std::strcmp(argv[1], "scan") == 0) {
      kordu::bench::referenceScan(argv[2]);
    } else {
      kordu::bench::referenceCleanup(argv[2]);
    }
  } catch (const kordu::bench::UnsupportedInput& unsupported) {
    std::fprintf(stderr, "kordu_reference: %s\n", unsupported.what());
    return 3;
  } catch (const std::exception& failure) {
    std::fprintf(stderr, "kordu_reference: %s\n", failure.what());
    return 1;
  }
  return 0;
}
