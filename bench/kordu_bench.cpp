// kordu_bench: times kordu's scan and clean-up against the reference program on
// generated netmail directories, and checks that both leave the same files.
//
//   kordu_bench [--sizes 1000,10000,100000] [--rounds 5] [--smoke] [--reference-only]
//               [--work DIR] [--kordu PATH] [--reference PATH] [--timeout SECONDS] [--keep]
//
// Per round, in this order and each from a fresh copy made before its clock starts:
// kordu scan with output redirected, the reference scan, kordu KILL, the reference
// clean-up, kordu scan in a pseudo-terminal. After each kordu run its message
// directory is compared with the reference's. Exit status 0 when every check passed
// (whatever the figures say), 1 when a check failed, 2 for a bad command line.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench_report.h"
#include "directory_tree.h"
#include "netmail_generator.h"
#include "reference_scan.h"
#include "timed_run.h"

namespace kordu::bench {
namespace {

constexpr std::size_t kMessageDirectoryLimit = 52;  // kordu's limit for a scan

struct Options {
  std::vector<int> sizes{1000, 10000, 100000};
  int rounds = 5;
  bool smoke = false;
  bool referenceOnly = false;
  bool keep = false;
  std::string work;
  std::string kordu = KORDU_BENCH_KORDU;
  std::string reference = KORDU_BENCH_REFERENCE;
  int timeoutSeconds = 600;
};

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

Options parseOptions(int argc, char** argv) {
  Options options;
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
    } else if (option == "--keep") {
      options.keep = true;
    } else if (option == "--work") {
      options.work = value();
    } else if (option == "--kordu") {
      options.kordu = value();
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

// "/tmp/kb1/a/netmail" as kordu's configuration names it: "C:\tmp\kb1\a\netmail".
std::string dosName(const std::string& hostPath) {
  std::string name = "C:" + hostPath;
  for (char& c : name) {
    if (c == '/') c = '\\';
  }
  return name;
}

class Bench {
 public:
  Bench(Options options, std::string root) : options_(std::move(options)), root_(std::move(root)) {}

  // False when a check failed; the folders of the failing runs are kept then.
  bool runSize(int messages, SizeResults& results) {
    inbox_ = root_ + "/inbox";
    processed_ = root_ + "/processed";
    if (!prepareTemplates(messages, results)) return false;
    for (int round = 1; round <= options_.rounds; ++round) {
      std::fprintf(stderr, "kordu_bench: %d messages, round %d of %d\n", messages, round,
                   options_.rounds);
      if (!runRound(results)) return false;
      ++results.rounds;
    }
    return options_.keep || isolated([&] {
             removeTree(inbox_);
             removeTree(processed_);
           });
  }

 private:
  std::string slot(const char* name) const { return root_ + "/" + name; }
  static std::string netmail(const std::string& slot) { return slot + "/netmail"; }

  static bool isolated(const std::function<void()>& work) {
    return runInChild([&] {
             work();
             return 0;
           }) == 0;
  }

  // The inbox as generated, and the processed directory that the reference scan
  // makes of it: the input of the clean-ups.
  bool prepareTemplates(int messages, SizeResults& results) {
    std::string summaryPath = root_ + "/summary";
    bool made = isolated([&] {
      removeTree(inbox_);
      removeTree(processed_);
      InboxSummary summary = generateInbox(inbox_, messages);
      copyDirectory(inbox_, processed_);
      referenceScan(processed_);
      FILE* file = std::fopen(summaryPath.c_str(), "w");
      std::fprintf(file, "%d %d %d %d\n", summary.messages, summary.newRequests,
                   summary.markedRequests, summary.otherFiles);
      std::fclose(file);
    });
    if (!made) return false;
    FILE* file = std::fopen(summaryPath.c_str(), "r");
    InboxSummary& summary = results.inbox;
    int read = std::fscanf(file, "%d %d %d %d", &summary.messages, &summary.newRequests,
                           &summary.markedRequests, &summary.otherFiles);
    std::fclose(file);
    return read == 4;
  }

  // A run folder with "kordu.cfg" naming its message directory, a copy of `from`.
  bool prepareSlot(const std::string& slotPath, const std::string& from) {
    return isolated([&] {
      removeTree(slotPath);
      if (::mkdir(slotPath.c_str(), 0755) != 0) throw std::runtime_error("mkdir " + slotPath);
      FILE* configuration = std::fopen((slotPath + "/kordu.cfg").c_str(), "wb");
      std::fprintf(configuration, "%s\r\n", dosName(netmail(slotPath)).c_str());
      std::fclose(configuration);
      copyDirectory(from, netmail(slotPath));
      flushFileSystem(slotPath);
    });
  }

  TimedRun korduRun(const std::string& slotPath, std::vector<std::string> arguments) const {
    return {options_.kordu, std::move(arguments), slotPath, slotPath + "/output.txt",
            options_.timeoutSeconds};
  }

  TimedRun referenceRun(const std::string& slotPath, const char* mode) const {
    return {options_.reference, {mode, netmail(slotPath)}, slotPath, "", options_.timeoutSeconds};
  }

  bool record(SizeResults& results, Variant variant, const RunOutcome& outcome,
              const std::string& what) {
    results.runs[variant].push_back(outcome);
    if (outcome.ok()) return true;
    std::printf("FAILED: %s %s (exit status %d)\n", what.c_str(),
                outcome.timedOut ? "timed out" : "did not end normally", outcome.exitStatus);
    return false;
  }

  bool sameFiles(const std::string& korduSlot, const std::string& referenceSlot,
                 const std::string& what) {
    int status = runInChild([&] {
      auto differences = compareDirectories(netmail(korduSlot), netmail(referenceSlot));
      for (const auto& difference : differences)
        std::printf("  %s\n", difference.c_str());
      return differences.empty() ? 0 : 3;
    });
    if (status == 0) return true;
    std::printf("FAILED: %s left other files than the reference (%s and %s kept)\n", what.c_str(),
                netmail(korduSlot).c_str(), netmail(referenceSlot).c_str());
    return false;
  }

  bool runRound(SizeResults& results) {
    if (options_.referenceOnly) return runReferenceRound(results);
    std::string a = slot("a"), b = slot("b"), c = slot("c"), d = slot("d");
    bool ok =
        prepareSlot(a, inbox_) &&
        record(results, Variant::korduScan, runRedirected(korduRun(a, {})), "kordu scan") &&
        prepareSlot(c, inbox_) &&
        record(results, Variant::referenceScan, runRedirected(referenceRun(c, "scan")),
               "reference scan") &&
        sameFiles(a, c, "kordu scan") && prepareSlot(b, processed_) &&
        record(results, Variant::korduKill, runRedirected(korduRun(b, {"KILL"})), "kordu KILL") &&
        prepareSlot(d, processed_) &&
        record(results, Variant::referenceKill, runRedirected(referenceRun(d, "kill")),
               "reference KILL") &&
        sameFiles(b, d, "kordu KILL") && prepareSlot(a, inbox_) &&
        record(results, Variant::korduScanTerminal, runInTerminal(korduRun(a, {})),
               "kordu scan in a terminal") &&
        sameFiles(a, c, "kordu scan in a terminal");
    return ok && clearSlots({a, b, c, d});
  }

  // Without kordu: the reference against itself, which must be deterministic.
  bool runReferenceRound(SizeResults& results) {
    std::string c = slot("c"), d = slot("d");
    bool ok = prepareSlot(c, inbox_) &&
              record(results, Variant::referenceScan, runRedirected(referenceRun(c, "scan")),
                     "reference scan") &&
              prepareSlot(d, processed_) &&
              record(results, Variant::referenceKill, runRedirected(referenceRun(d, "kill")),
                     "reference KILL");
    if (ok && runInChild([&] {
                return compareDirectories(netmail(c), processed_).empty() ? 0 : 3;
              }) != 0) {
      std::printf("FAILED: the reference scan is not repeatable\n");
      return false;
    }
    return ok && clearSlots({c, d});
  }

  bool clearSlots(const std::vector<std::string>& slots) {
    if (options_.keep) return true;
    return isolated([&] {
      for (const auto& path : slots)
        removeTree(path);
    });
  }

  Options options_;
  std::string root_;
  std::string inbox_;
  std::string processed_;
};

// Without --work the runs go to memory (/dev/shm) where there is one, so that the
// figures show the programs' own work rather than the disk's; --work on a disk folder
// gives the figures with the disk.
std::string defaultWorkFolder() {
  struct stat status {};
  return ::stat("/dev/shm", &status) == 0 && S_ISDIR(status.st_mode) ? "/dev/shm" : "/tmp";
}

std::string makeRoot(const Options& options) {
  std::string base = options.work.empty() ? defaultWorkFolder() : options.work;
  std::string pattern = base + "/kbXXXXXX";
  if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("cannot create " + pattern);
  if (dosName(pattern + "/a/netmail").size() > kMessageDirectoryLimit) {
    throw std::invalid_argument("the work folder's path is too long for kordu: " + pattern);
  }
  return pattern;
}

int runBench(const Options& options) {
  std::string root = makeRoot(options);
  std::printf("kordu_bench: kordu %s, reference %s, work folder %s\n", options.kordu.c_str(),
              options.reference.c_str(), root.c_str());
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
