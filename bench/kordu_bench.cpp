// kordu_bench: times kordu's scan and clean-up against the full reference (every step
// that kordu's behaviour requires, each at its cheapest) and the minimal reference
// (the same file work with the fewest system calls) on generated netmail directories,
// checks that they leave the same files and that kordu and the full reference print
// the same output, and counts system calls, heap allocations and instructions.
//
//   kordu_bench [--sizes 10,100,1000,10000,100000] [--rounds 5] [--smoke]
//               [--reference-only] [--counts-up-to 10000] [--work DIR] [--kordu PATH]
//               [--full-reference PATH] [--reference PATH] [--timeout SECONDS] [--keep]
//
// Exit status 0 when every check passed (whatever the figures say), 1 when a check
// failed, 2 for a bad command line. The rounds are described in bench_runner.h.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench_report.h"
#include "bench_runner.h"
#include "directory_tree.h"
#include "run_counts.h"

namespace kordu::bench {
namespace {

constexpr std::size_t kMessageDirectoryLimit = 52;  // kordu's limit for a scan

std::vector<int> parseSizes(const std::string& text) {
  std::vector<int> sizes;
  for (std::size_t at = 0; at <= text.size();) {
    std::size_t comma = std::min(text.find(',', at), text.size());
    int size = std::atoi(text.substr(at, comma - at).c_str());
    if (size < 1 || size > 1000000) throw std::invalid_argument("bad size in " + text);
    sizes.push_back(size);
    at = comma + 1;
  }
  return sizes;
}

BenchOptions defaultOptions() {
  BenchOptions options;
  options.kordu = KORDU_BENCH_KORDU;
  options.fullReference = KORDU_BENCH_FULL_REFERENCE;
  options.reference = KORDU_BENCH_REFERENCE;
  options.allocationCounter = KORDU_BENCH_ALLOCATION_COUNTER;
  return options;
}

BenchOptions parseOptions(int argc, char** argv) {
  BenchOptions options = defaultOptions();
  for (int i = 1; i < argc; ++i) {
    std::string option = argv[i];
    auto value = [&]() -> std::string {
      if (i + 1 >= argc) throw std::invalid_argument(option + " needs a value");
      return argv[++i];
    };
    if (option == "--sizes") {
      options.sizes = parseSizes(value());
    } else if (option == "--rounds") {
      options.rounds = std::max(1, std::atoi(value().c_str()));
    } else if (option == "--smoke") {
      options.smoke = true;
    } else if (option == "--reference-only") {
      options.referenceOnly = true;
    } else if (option == "--counts-up-to") {
      options.countsUpTo = std::max(0, std::atoi(value().c_str()));
    } else if (option == "--keep") {
      options.keep = true;
    } else if (option == "--work") {
      options.work = value();
    } else if (option == "--kordu") {
      options.kordu = value();
    } else if (option == "--full-reference") {
      options.fullReference = value();
    } else if (option == "--reference") {
      options.reference = value();
    } else if (option == "--timeout") {
      options.timeoutSeconds = std::max(1, std::atoi(value().c_str()));
    } else {
      throw std::invalid_argument("unknown option " + option);
    }
  }
  if (options.smoke) {
    options.sizes = {1000};
    options.rounds = 1;
  }
  return options;
}

// Without --work the runs go to memory (/dev/shm) where there is one, so that the
// figures show the programs' own work rather than the disk's; --work on a disk folder
// gives the figures with the disk.
std::string defaultWorkFolder() {
  struct stat status {};
  return ::stat("/dev/shm", &status) == 0 && S_ISDIR(status.st_mode) ? "/dev/shm" : "/tmp";
}

std::string makeRoot(const BenchOptions& options) {
  std::string base = options.work.empty() ? defaultWorkFolder() : options.work;
  std::string pattern = base + "/kbXXXXXX";
  if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("cannot create " + pattern);
  if (dosName(pattern + "/a/netmail").size() > kMessageDirectoryLimit) {
    throw std::invalid_argument("the work folder's path is too long for kordu: " + pattern);
  }
  return pattern;
}

void printCountingTools(const BenchOptions& options) {
  if (options.smoke || options.referenceOnly || options.countsUpTo == 0) return;
  CountingTools tools = CountingTools::find(options.allocationCounter);
  std::printf("kordu_bench: counting runs up to %d messages; system calls: %s; instructions: %s\n",
              options.countsUpTo,
              tools.strace.empty() ? "not counted, no strace (Debian package strace)"
                                   : tools.strace.c_str(),
              tools.valgrind.empty() ? "not counted, no valgrind (Debian package valgrind)"
                                     : tools.valgrind.c_str());
}

int runBench(const BenchOptions& options) {
  std::string root = makeRoot(options);
  std::printf("kordu_bench: kordu %s, full reference %s, minimal reference %s, work folder %s\n",
              options.kordu.c_str(), options.fullReference.c_str(), options.reference.c_str(),
              root.c_str());
  printCountingTools(options);
  Bench bench(options, root);
  std::vector<SizeResults> sizes;
  for (int messages : options.sizes) {
    SizeResults results;
    bool ok = bench.runSize(messages, results);
    if (results.rounds > 0) printSizeTable(results);
    if (!ok) return 1;
    sizes.push_back(results);
  }
  if (!options.smoke && !options.referenceOnly) printTargets(sizes);
  if (!options.keep)
    runInChild([&] {
      removeTree(root);
      return 0;
    });
  return 0;
}

}  // namespace
}  // namespace kordu::bench

int main(int argc, char** argv) {
  std::setvbuf(stdout, nullptr, _IOLBF, 0);  // the table and the progress lines interleave
  try {
    return kordu::bench::runBench(kordu::bench::parseOptions(argc, argv));
  } catch (const std::invalid_argument& bad) {
    std::fprintf(stderr, "kordu_bench: %s\n", bad.what());
    return 2;
  } catch (const std::exception& failure) {
    std::fprintf(stderr, "kordu_bench: %s\n", failure.what());
    return 1;
  }
}
