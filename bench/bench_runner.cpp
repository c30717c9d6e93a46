/*
 * Runs the benchmark for one size at a time and fills in its results. Two template folders are
 * built first: the generated inbox, and the processed copy that serves as input for the clean-ups.
 * Each round copies a template into a slot folder, times one program there and compares what it
 * left with the result of another program. The steps of a round form one chain that stops at the
 * first failure, so the slots are removed only after a round that passed. Counting runs follow the
 * timed rounds, and the templates are deleted last.
 */
#include "bench_runner.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <stdexcept>

#include "directory_tree.h"
#include "netmail_generator.h"
#include "reference_scan.h"

namespace kordu::bench {
namespace {

// The full reference's two scans: the one that holds the lock of each opening as
// kordu's host layer holds it is the one kordu is judged against; the one that only
// asks for each lock is timed beside it as a figure.
constexpr const char* kFullScan = "scan-holding-locks";
constexpr const char* kFullScanAskingLocks = "scan";

// The configuration, the minimal reference's argument and the comparisons all take the message
// directory from here, so they cannot drift apart.
std::string netmail(const std::string& slot) {
  return slot + "/netmail";
}

// The output file lies beside the message directory, not in it, so comparing two message
// directories does not see it.
std::string outputOf(const std::string& slot) {
  return slot + "/output.txt";
}

// Only success or failure comes back to the caller; other results of the work need another way
// out, as the summary file in prepareTemplates shows.
bool isolated(const std::function<void()>& work) {
  return runInChild([&] {
           work();
           return 0;
         }) == 0;
}

// kordu-command beside kordu, the interpreter that kordu starts.
std::string interpreterBeside(const std::string& kordu) {
  // The slash is kept: "/opt/k/kordu" gives "/opt/k/kordu-command". Without a slash rfind returns
  // npos, adding 1 wraps to 0, and the result is the bare "kordu-command".
  return kordu.substr(0, kordu.rfind('/') + 1) + "kordu-command";
}

}  // namespace

// With the default of 5 rounds, 100 messages get 21 rounds and 1000 get 5. In a smoke run 100
// messages get 5 too. A larger number of rounds in the options is kept at small sizes.
int roundsFor(const BenchOptions& options, int messages) {
  if (options.smoke || messages >= 1000) return options.rounds;
  return std::max(options.rounds, kSmallSizeRounds);
}

// The path has to be absolute, because the drive is simply put in front: a relative "a/b" would
// become "C:a\b", which has no leading backslash.
std::string dosName(const std::string& hostPath) {
  std::string name = "C:" + hostPath;
  for (char& c : name) {
    if (c == '/') c = '\\';
  }
  return name;
}

// The members are initialized in the order the class declares them. The folder paths must be built
// from root_, since the parameter has been moved from by then, and tools_ reads options_ for the
// same reason. Moving these declarations around in the header would break this.
Bench::Bench(BenchOptions options, std::string root)
    : options_(std::move(options)),
      root_(std::move(root)),
      inbox_(root_ + "/inbox"),
      processed_(root_ + "/processed"),
      tools_(CountingTools::find(options_.allocationCounter)) {}

// A failed step returns at once and leaves the templates in place beside the slots. A round is
// added to results.rounds only after it passed. Counting is left out for smoke runs, for runs of
// the references alone and for sizes above countsUpTo. The result is also false when the final
// removal of the templates fails.
bool Bench::runSize(int messages, SizeResults& results) {
  if (!prepareTemplates(messages, results)) return false;
  int rounds = roundsFor(options_, messages);
  for (int round = 1; round <= rounds; ++round) {
    std::fprintf(stderr, "kordu_bench: %d messages, round %d of %d\n", messages, round, rounds);
    if (!(options_.referenceOnly ? runReferenceRound(results) : runRound(results))) return false;
    ++results.rounds;
  }
  if (!options_.smoke && !options_.referenceOnly && messages <= options_.countsUpTo) {
    std::fprintf(stderr, "kordu_bench: %d messages, counting runs\n", messages);
    countSize(results);
  }
  return options_.keep || isolated([&] {
           removeTree(inbox_);
           removeTree(processed_);
         });
}

// The inbox as generated, and the processed directory that the minimal reference's
// scan makes of it: the input of the clean-ups.
bool Bench::prepareTemplates(int messages, SizeResults& results) {
  std::string summaryPath = root_ + "/summary";
  bool made = isolated([&] {
    removeTree(inbox_);
    removeTree(processed_);
    InboxSummary summary = generateInbox(inbox_, messages);
    copyDirectory(inbox_, processed_);
    referenceScan(processed_);
    // The summary is made inside the isolated work, so its four numbers travel back through this
    // file. The reading below has to keep the same order.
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
  // Fewer than four numbers read means the summary is incomplete, and the size fails before any
  // round starts.
  return read == 4;
}

// A run folder with "kordu.cfg" naming its message directory, a copy of `from`.
bool Bench::prepareSlot(const std::string& slotPath, const std::string& from) {
  return isolated([&] {
    // The slot may still hold the files of an earlier run, and mkdir fails on a folder that
    // exists.
    removeTree(slotPath);
    if (::mkdir(slotPath.c_str(), 0755) != 0) throw std::runtime_error("mkdir " + slotPath);
    FILE* configuration = std::fopen((slotPath + "/kordu.cfg").c_str(), "wb");
    std::fprintf(configuration, "%s\r\n", dosName(netmail(slotPath)).c_str());
    std::fclose(configuration);
    copyDirectory(from, netmail(slotPath));
    // Flushed before the timed run starts, so that writing out the fresh copy is not charged to
    // the program being measured.
    flushFileSystem(slotPath);
  });
}

// Moves kordu's finished slot aside, so that the full reference can run in a fresh
// copy under the same path.
bool Bench::park(const std::string& slotPath, const std::string& parked) {
  // The old target goes first, because a rename onto a folder with files in it fails. The parked
  // slot's "kordu.cfg" still names the message directory under the old path, so a parked slot
  // serves for comparison and not for another run.
  return isolated([&] {
    removeTree(parked);
    if (::rename(slotPath.c_str(), parked.c_str()) != 0) {
      throw std::runtime_error("rename " + slotPath);
    }
  });
}

// The message directory is not among the arguments; kordu finds it through the "kordu.cfg" that
// prepareSlot wrote into the slot.
TimedRun Bench::korduRun(const std::string& slotPath, std::vector<std::string> arguments) const {
  return {options_.kordu, std::move(arguments), slotPath, outputOf(slotPath),
          options_.timeoutSeconds};
}

TimedRun Bench::fullRun(const std::string& slotPath, const char* mode) const {
  return {options_.fullReference, {mode}, slotPath, outputOf(slotPath), options_.timeoutSeconds};
}

// Unlike the other two programs, this one is given the message directory as an argument. Its
// results are checked with sameFiles alone, never by its standard output.
TimedRun Bench::minimalRun(const std::string& slotPath, const char* mode) const {
  return {options_.reference, {mode, netmail(slotPath)}, slotPath, "", options_.timeoutSeconds};
}

// The listing command of a scan of the slot, run alone.
TimedRun Bench::listingRun(const std::string& slotPath) const {
  // For a slot /tmp/kb1/e the command is "dir
  // C:\tmp\kb1\e\netmail\*.msg>C:\tmp\kb1\e\netmail\msg.txt". The redirection is part of the text
  // handed to kordu-command, and the listing goes into the message directory itself.
  std::string folder = dosName(netmail(slotPath));
  return {interpreterBeside(options_.kordu),
          {"/C", "dir " + folder + "\\*.msg>" + folder + "\\msg.txt"},
          slotPath,
          "",
          options_.timeoutSeconds};
}

// The outcome is stored before it is judged, so a failed run also stays in the results. Returning
// false ends the round's chain.
bool Bench::record(SizeResults& results, Variant variant, const RunOutcome& outcome,
                   const std::string& what) {
  results.runs[variant].push_back(outcome);
  if (outcome.ok()) return true;
  std::printf("FAILED: %s %s (exit status %d)\n", what.c_str(),
              outcome.timedOut ? "timed out" : "did not end normally", outcome.exitStatus);
  return false;
}

bool Bench::sameFiles(const std::string& korduSlot, const std::string& otherSlot,
                      const std::string& what) {
  // The differences are printed inside the child, and only the status comes back. Every status
  // other than 0 counts as a failure, not just the 3 used for differences.
  int status = runInChild([&] {
    auto differences = compareDirectories(netmail(korduSlot), netmail(otherSlot));
    for (const auto& difference : differences)
      std::printf("  %s\n", difference.c_str());
    return differences.empty() ? 0 : 3;
  });
  if (status == 0) return true;
  std::printf("FAILED: %s left other files (%s and %s kept)\n", what.c_str(),
              netmail(korduSlot).c_str(), netmail(otherSlot).c_str());
  return false;
}

// The message folders and the standard output, byte for byte.
bool Bench::sameRun(const std::string& korduSlot, const std::string& fullSlot,
                    const std::string& what) {
  // The files come first; if they differ, the outputs are not compared. Both runs must have used
  // the same slot path, which is why kordu's slot is parked before the reference runs.
  if (!sameFiles(korduSlot, fullSlot, what)) return false;
  int status = runInChild([&] {
    std::string difference = compareFileBytes(outputOf(korduSlot), outputOf(fullSlot));
    if (!difference.empty()) std::printf("  %s\n", difference.c_str());
    return difference.empty() ? 0 : 3;
  });
  if (status == 0) return true;
  std::printf("FAILED: %s printed other output (%s and %s kept)\n", what.c_str(),
              outputOf(korduSlot).c_str(), outputOf(fullSlot).c_str());
  return false;
}

// The parked kordu results are the yardstick of the round: each reference is compared with them
// right after its run, before its slot is prepared anew.
bool Bench::runRound(SizeResults& results) {
  std::string a = slot("a"), b = slot("b"), c = slot("c"), d = slot("d"), e = slot("e");
  std::string korduScanned = slot("kordu-scan"), korduKilled = slot("kordu-kill");
  // The && operators fix the order: a slot is ready before its run starts, and nothing runs after
  // a failure. Slot c must stay untouched after the minimal scan, because the terminal scan is
  // compared with it near the end. That scan is checked by its files only, not by what it prints.
  bool ok =
      prepareSlot(a, inbox_) &&
      record(results, Variant::korduScan, runRedirected(korduRun(a, {})), "kordu scan") &&
      park(a, korduScanned) && prepareSlot(a, inbox_) &&
      record(results, Variant::fullScan, runRedirected(fullRun(a, kFullScan)),
             "full reference scan") &&
      sameRun(korduScanned, a, "kordu scan against the full reference") && prepareSlot(a, inbox_) &&
      record(results, Variant::fullScanAskingLocks, runRedirected(fullRun(a, kFullScanAskingLocks)),
             "full reference scan asking for locks") &&
      sameRun(korduScanned, a, "kordu scan against the full reference asking for locks") &&
      prepareSlot(c, inbox_) &&
      record(results, Variant::minimalScan, runRedirected(minimalRun(c, "scan")),
             "minimal reference scan") &&
      sameFiles(korduScanned, c, "kordu scan against the minimal reference") &&
      prepareSlot(b, processed_) &&
      record(results, Variant::korduKill, runRedirected(korduRun(b, {"KILL"})), "kordu KILL") &&
      park(b, korduKilled) && prepareSlot(b, processed_) &&
      record(results, Variant::fullKill, runRedirected(fullRun(b, "kill")),
             "full reference KILL") &&
      sameRun(korduKilled, b, "kordu KILL against the full reference") &&
      prepareSlot(d, processed_) &&
      record(results, Variant::minimalKill, runRedirected(minimalRun(d, "kill")),
             "minimal reference KILL") &&
      sameFiles(korduKilled, d, "kordu KILL against the minimal reference") &&
      prepareSlot(a, inbox_) &&
      record(results, Variant::korduScanTerminal, runInTerminal(korduRun(a, {})),
             "kordu scan in a terminal") &&
      sameFiles(a, c, "kordu scan in a terminal") && prepareSlot(e, inbox_) &&
      record(results, Variant::commandListing, runRedirected(listingRun(e)),
             "kordu-command's listing");
  // After a failure clearSlots is not reached, so the folders named in the failure message are
  // still there to look at.
  return ok && clearSlots({a, b, c, d, e, korduScanned, korduKilled});
}

// Without kordu: the two references, whose scans must leave what the minimal one
// left when it made the clean-ups' input, and whose clean-ups must agree.
bool Bench::runReferenceRound(SizeResults& results) {
  std::string a = slot("a"), b = slot("b"), c = slot("c"), d = slot("d");
  // Slot c is filled first and then left alone, since both full scans and the check after the
  // chain are compared with it. Slot d does the same for the clean-ups.
  bool ok =
      prepareSlot(c, inbox_) &&
      record(results, Variant::minimalScan, runRedirected(minimalRun(c, "scan")),
             "minimal reference scan") &&
      prepareSlot(a, inbox_) &&
      record(results, Variant::fullScan, runRedirected(fullRun(a, kFullScan)),
             "full reference scan") &&
      sameFiles(a, c, "the full reference scan against the minimal one") &&
      prepareSlot(a, inbox_) &&
      record(results, Variant::fullScanAskingLocks, runRedirected(fullRun(a, kFullScanAskingLocks)),
             "full reference scan asking for locks") &&
      sameFiles(a, c, "the full reference scan asking for locks against the minimal one") &&
      prepareSlot(d, processed_) &&
      record(results, Variant::minimalKill, runRedirected(minimalRun(d, "kill")),
             "minimal reference KILL") &&
      prepareSlot(b, processed_) &&
      record(results, Variant::fullKill, runRedirected(fullRun(b, "kill")),
             "full reference KILL") &&
      sameFiles(b, d, "the full reference KILL against the minimal one");
  // The template was made by referenceScan within this program, slot c by the separate minimal
  // reference. The two must agree, or the clean-ups would start from something other than a scan's
  // real result. The clean-ups ran on copies, so the template is still as it was made.
  if (ok &&
      runInChild([&] { return compareDirectories(netmail(c), processed_).empty() ? 0 : 3; }) != 0) {
    std::printf("FAILED: the minimal reference scan is not repeatable\n");
    return false;
  }
  return ok && clearSlots({a, b, c, d});
}

// One counting run per count and program, each from a fresh copy in slot "n".
void Bench::countSize(SizeResults& results) {
  // One slot serves all the counting runs in turn. The variants with locks only asked for, the
  // terminal scan and the listing alone are not counted.
  std::string n = slot("n");
  struct Counted {
    Variant variant;
    TimedRun run;
    // A reference to one of the two template paths of the Bench object, which outlives this local
    // table.
    const std::string& from;
  };
  const Counted counted[] = {
      {Variant::korduScan, korduRun(n, {}), inbox_},
      {Variant::fullScan, fullRun(n, kFullScan), inbox_},
      {Variant::minimalScan, minimalRun(n, "scan"), inbox_},
      {Variant::korduKill, korduRun(n, {"KILL"}), processed_},
      {Variant::fullKill, fullRun(n, "kill"), processed_},
      {Variant::minimalKill, minimalRun(n, "kill"), processed_},
  };
  for (const Counted& count : counted) {
    // The preparation is passed as a function, so that countRun can ask for a fresh copy; the
    // scans and clean-ups change the folder they work on. The files left by counting runs are not
    // compared, and a count that fails does not make runSize fail.
    results.counts[count.variant] = countRun(
        count.run, tools_, CountKinds{}, [&] { return prepareSlot(n, count.from); }, root_);
  }
  clearSlots({n});
}

// With the keep option nothing is removed and the call still succeeds, so the rounds go on.
// Otherwise a failed removal fails the round.
bool Bench::clearSlots(const std::vector<std::string>& slots) {
  if (options_.keep) return true;
  return isolated([&] {
    for (const auto& path : slots)
      removeTree(path);
  });
}

}  // namespace kordu::bench
