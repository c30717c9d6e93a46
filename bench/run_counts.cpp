/*
 * Takes up to three counts of one program, each by running it again under a different tool and
 * reading the number from the file that the tool leaves. countRun builds the changed command line
 * or environment from a copy of the caller's run; countWith then clears the old result, prepares
 * the folder, runs and parses. Whatever goes wrong on that path gives an empty optional instead of
 * an exception or a zero, so a missing count cannot pass for a real one.
 */
#include "run_counts.h"

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <vector>

namespace kordu::bench {
namespace {

std::string findInPath(const std::string& program) {
  const char* path = std::getenv("PATH");
  std::stringstream folders(path == nullptr ? "/usr/bin:/bin" : path);
  std::string folder;
  while (std::getline(folders, folder, ':')) {
    // An empty part of PATH stands for the current folder, by the usual shell rule. The first hit
    // wins.
    std::string candidate = (folder.empty() ? "." : folder) + "/" + program;
    if (::access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return {};
}

std::string readText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::optional<long> leadingNumber(std::string_view text) {
  // strtol needs a closing NUL, which a view does not promise, so a short piece is copied. Leading
  // white space is skipped and the number may be followed by other text; no digits at all gives
  // nullopt rather than 0.
  std::string digits(text.substr(0, 24));
  char* end = nullptr;
  long value = std::strtol(digits.c_str(), &end, 10);
  if (end == digits.c_str()) return std::nullopt;
  return value;
}

std::optional<long> numberAfter(std::string_view text, std::string_view label) {
  std::size_t at = 0;
  while ((at = text.find(label, at)) != std::string_view::npos) {
    // The label counts only at the start of a line, and a label without a number behind it is
    // passed over in favour of a later one.
    if (at == 0 || text[at - 1] == '\n') {
      if (auto value = leadingNumber(text.substr(at + label.size()))) return value;
    }
    at += label.size();
  }
  return std::nullopt;
}

// `run` with `wrapper` and its arguments in front of the program.
TimedRun wrapped(const TimedRun& run, const std::string& wrapper,
                 std::vector<std::string> arguments) {
  TimedRun result = run;
  result.program = wrapper;
  // For strace the command becomes: strace -f -c -o FILE PROGRAM ARGUMENTS. The tool's own options
  // must stand before the program, or they would be handed to it.
  arguments.push_back(run.program);
  arguments.insert(arguments.end(), run.arguments.begin(), run.arguments.end());
  result.arguments = std::move(arguments);
  return result;
}

// Runs `counting` on a fresh copy and reads its count from `file` with `parse`.
std::optional<long> countWith(const TimedRun& counting, const std::function<bool()>& prepare,
                              const std::string& file,
                              const std::function<std::optional<long>(std::string_view)>& parse) {
  ::unlink(file.c_str());
  // The result file was deleted beforehand, so a tool that writes nothing cannot leave the count
  // of an earlier run to be read. A file that is not there reads as empty text, in which the
  // parsers find no number.
  if (!prepare() || !runRedirected(counting).ok()) return std::nullopt;
  return parse(readText(file));
}

}  // namespace

CountingTools CountingTools::find(std::string allocationCounter) {
  return {findInPath("strace"), findInPath("valgrind"), std::move(allocationCounter)};
}

RunCounts countRun(const TimedRun& run, const CountingTools& tools, const CountKinds& kinds,
                   const std::function<bool()>& prepare, const std::string& scratch) {
  RunCounts counts;
  if (kinds.systemCalls && !tools.strace.empty()) {
    std::string file = scratch + "/strace.txt";
    counts.systemCalls = countWith(wrapped(run, tools.strace, {"-f", "-c", "-o", file}), prepare,
                                   file, totalCallsOfStraceSummary);
  }
  if (kinds.allocations && !tools.allocationCounter.empty()) {
    std::string file = scratch + "/allocations.txt";
    TimedRun counting = run;
    // Set in the copy's environment only, so that the library is not loaded in the caller's own
    // run or in the other counting runs.
    counting.environment.push_back("LD_PRELOAD=" + tools.allocationCounter);
    counting.environment.push_back("KORDU_ALLOCATION_COUNT_FILE=" + file);
    counts.allocations = countWith(counting, prepare, file, leadingNumber);
  }
  if (kinds.instructions && !tools.valgrind.empty()) {
    std::string file = scratch + "/callgrind.out";
    counts.instructions = countWith(
        wrapped(run, tools.valgrind,
                {"--tool=callgrind", "--trace-children=no", "--callgrind-out-file=" + file,
                 "--log-file=" + scratch + "/valgrind.log"}),
        prepare, file, totalOfCallgrindOutput);
  }
  return counts;
}

std::optional<long> totalCallsOfStraceSummary(std::string_view summary) {
  // "100.00    0.001234           1      1234        56 total": the fourth column;
  // the errors column is blank when there were none.
  std::size_t end = summary.rfind(" total");
  if (end == std::string_view::npos) return std::nullopt;
  std::size_t newline = summary.rfind('\n', end);
  std::size_t start = newline == std::string_view::npos ? 0 : newline + 1;
  // The row is cut before " total", so the example splits into 100.00, 0.001234, 1, 1234 and 56,
  // and index 3 is 1234. A blank errors column leaves four columns and the same index, which is
  // why four are enough.
  std::istringstream row{std::string(summary.substr(start, end - start))};
  std::vector<std::string> columns{std::istream_iterator<std::string>(row),
                                   std::istream_iterator<std::string>()};
  if (columns.size() < 4) return std::nullopt;
  return leadingNumber(columns[3]);
}

std::optional<long> totalOfCallgrindOutput(std::string_view output) {
  if (auto summary = numberAfter(output, "summary:")) return summary;
  return numberAfter(output, "totals:");
}

}  // namespace kordu::bench
