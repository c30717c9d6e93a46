// The node's cycle script, examples/kordu-cycle, as a sysop installs it: a
// copy with its SPOOL and LOG set and stand-ins for the tosser and the
// Areafix manager first on its PATH (under the names its placeholders call),
// around the built kordu and kordu-command. Each run is started as cron
// starts it, standard error into a file, and judged by its exit status,
// what it said on standard error, the lines of its log and what is left in
// the netmail folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <ostream>
#include <regex>
#include <string>
#include <vector>

#include "support/files.h"
#include "support/message_builder.h"
#include "support/run_program.h"
#include "support/temp_dir.h"

namespace kordu::testing {
namespace {

namespace fs = std::filesystem;

using Lines = std::vector<std::string>;

// Where the script's LOG points.
enum class LogPlace {
  writable,       // a file the script may append to
  folderMissing,  // a file in a folder that is not there: it cannot be opened
  full,           // /dev/full: it opens, and refuses every line
};

// The lines a run left, sorted by where they went.
struct CycleOutcome {
  int exitStatus = -1;
  std::string output;  // standard output
  // The log's lines and the log lines on standard error, each without the
  // time in front: "LABEL: TEXT".
  Lines logged{};
  Lines loggedOnError{};
  Lines notes{};    // the script's own lines on standard error, without "kordu-cycle: "
  Lines reasons{};  // any other lines there: what the shell said of a failure
};

Lines linesOf(const std::string& text) {
  Lines lines;
  std::size_t start = 0;
  for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
    lines.push_back(text.substr(start, end - start));
  if (start < text.size()) lines.push_back(text.substr(start) + "<no line end>");
  return lines;
}

// A log line is "YYYY-MM-DD HH:MM:SS LABEL: TEXT", TEXT without a CR or a
// trailing blank.
bool takeLogLine(const std::string& line, Lines& into) {
  static const std::regex kLogLine(
      R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d ((toss|kordu|areafix|kordu KILL|cycle): .*))");
  std::smatch match;
  if (!std::regex_match(line, match, kLogLine)) return false;
  std::string text = match[1];
  EXPECT_EQ(text.find('\r'), std::string::npos) << line;
  EXPECT_NE(text.back(), ' ') << line;
  into.push_back(text);
  return true;
}

// The lines labelled `label`, without it.
Lines labelled(const Lines& lines, const std::string& label) {
  Lines found;
  for (const std::string& line : lines) {
    if (line.starts_with(label + ": ")) found.push_back(line.substr(label.size() + 2));
  }
  return found;
}

// Every line of `wanted` in `lines`, in that order; the first one missing.
std::string firstMissing(const Lines& lines, const Lines& wanted) {
  auto at = lines.begin();
  for (const std::string& line : wanted) {
    at = std::find(at, lines.end(), line);
    if (at == lines.end()) return line;
    ++at;
  }
  return "";
}

std::string withLog(std::string text, const std::string& log) {
  for (std::size_t at; (at = text.find("{log}")) != std::string::npos;)
    text.replace(at, 5, log);
  return text;
}

class CycleScript : public TempDirTest {
 protected:
  fs::path spool() const { return dir / "spool"; }
  fs::path netmail() const { return spool() / "netmail"; }
  fs::path bin() const { return dir / "bin"; }
  fs::path script() const { return dir / "kordu-cycle"; }

  // The spool with `configuration` as kordu.cfg, `requests` new requests
  // 1.msg, 2.msg, ... in its netmail folder, the stand-ins with their
  // bodies, and the script with LOG at `log`.
  void setUpNode(const std::string& configuration, int requests, const std::string& tosser,
                 const std::string& areafix, LogPlace log) {
    switch (log) {
      case LogPlace::writable:
        logPath_ = (dir / "kordu.log").string();
        break;
      case LogPlace::folderMissing:
        logPath_ = (dir / "no-such-folder" / "kordu.log").string();
        break;
      case LogPlace::full:
        logPath_ = "/dev/full";
        break;
    }
    fs::create_directories(netmail());
    writeFile(spool() / "kordu.cfg", configuration);
    for (int number = 1; number <= requests; ++number)
      writeFile(netmail() / (std::to_string(number) + ".msg"), messageBytes({}));
    fs::create_directory(bin());
    standIn("your-tosser", withLog(tosser, logPath_));
    standIn("your-areafix-manager", withLog(areafix, logPath_));
    fs::create_symlink(KORDU_BINARY, bin() / "kordu");
    installScript();
  }

  const std::string& logPath() const { return logPath_; }

  // How cron starts the script: from another folder, standard error into
  // `errors` (in the test's folder).
  ProgramRun cycleRun(const std::string& errors) const {
    return {.program = "/bin/sh",
            .arguments = {"-c", "exec \"$0\" 2>\"$1\"", script().string(), (dir / errors).string()},
            .workingDirectory = dir.path()};
  }

  CycleOutcome outcomeOf(const ProgramResult& result, const std::string& errors) const {
    CycleOutcome outcome{.exitStatus = result.exitStatus, .output = result.output};
    if (fs::is_regular_file(logPath_)) {
      for (const std::string& line : linesOf(readFile(logPath_)))
        EXPECT_TRUE(takeLogLine(line, outcome.logged)) << "in the log: " << line;
    }
    for (const std::string& line : linesOf(readFile(dir / errors))) {
      if (takeLogLine(line, outcome.loggedOnError)) continue;
      if (line.starts_with("kordu-cycle: "))
        outcome.notes.push_back(line.substr(13));
      else
        outcome.reasons.push_back(line);
    }
    return outcome;
  }

  CycleOutcome runCycle(const std::string& errors = "errors.txt") const {
    return outcomeOf(runProgram(cycleRun(errors)), errors);
  }

 private:
  void standIn(const std::string& name, const std::string& body) const {
    writeFile(bin() / name, "#!/bin/sh\n" + body + "\n");
    fs::permissions(bin() / name, fs::perms::owner_all);
  }

  // The shipped script with the lines a sysop edits changed: SPOOL and LOG
  // set, the stand-ins' folder first on PATH. Each of those lines is there
  // once.
  void installScript() const {
    Lines lines = linesOf(readFile(KORDU_CYCLE_SCRIPT));
    const std::pair<std::string, std::string> edits[] = {
        {"SPOOL=", "SPOOL='" + spool().string() + "'"},
        {"LOG=", "LOG='" + logPath_ + "'"},
        {"PATH=", "PATH='" + bin().string() + "':"},
    };
    for (const auto& [start, replacement] : edits) {
      auto count = std::count_if(lines.begin(), lines.end(),
                                 [&](const std::string& line) { return line.starts_with(start); });
      ASSERT_EQ(count, 1) << "lines of the script that begin with " << start;
      for (std::string& line : lines) {
        if (!line.starts_with(start)) continue;
        line = start == "PATH=" ? replacement + line.substr(start.size()) : replacement;
      }
    }
    std::string text;
    for (const std::string& line : lines)
      text += line + "\n";
    writeFile(script(), text);
    fs::permissions(script(), fs::perms::owner_all);
  }

  std::string logPath_;
};

struct CycleCase {
  const char* name;
  std::string configuration = "netmail\r\n";  // kordu.cfg
  int requests = 0;                           // new requests 1.msg, 2.msg, ...
  std::string tosser = "echo tossed";         // the stand-ins' bodies; {log} is LOG
  std::string areafix = "echo answered";
  LogPlace log = LogPlace::writable;
  int exitStatus = 0;
  Lines cycleLines{};       // all the lines of the script itself, without "cycle: "
  Lines stepLines{};        // lines of the steps, "LABEL: TEXT", among theirs in this order
  Lines notes{};            // all that the script says on standard error, {log} for LOG
  std::string reason = "";  // what the shell's line of a failure of LOG holds; "": no such line
  Lines leftInNetmail{};
};

std::ostream& operator<<(std::ostream& out, const CycleCase& c) {
  return out << c.name;
}

const std::string kScanReport =
    "kordu: Bad file name in line No line number in module DERIR    at address 2100:0030";
const std::string kCleanupReport =
    "kordu KILL: Bad file name in line 89 of module DERIR    at address 3200:0050";

const CycleCase kCycleCases[] = {
    {.name = "CleanCycle",
     .requests = 2,
     .cycleLines = {"ended, status 0, 2 updated, 2 killed"},
     .stepLines = {"toss: tossed", "kordu: Scanning netmail  For New Areafix Request....",
                   "kordu: Resetting the recieved bit in 1.msg for areafix!!!!",
                   "kordu: Resetting the recieved bit in 2.msg for areafix!!!!",
                   "kordu:  2  Areafix messages updated and ready to be scanned by Areafix",
                   "areafix: answered", "kordu KILL: Killed netmail\\2.msg",
                   "kordu KILL: Killed  2 Processed Areafix Messages"},
     .notes = {}},
    {.name = "EmptyFolder",
     .cycleLines = {"ended, status 0, 0 updated, 0 killed"},
     .stepLines = {"toss: tossed", "kordu: Scanning netmail  For New Areafix Request....",
                   "areafix: answered"},
     .notes = {}},
    // The cycle goes on: what came in before is answered. The tosser's last
    // line has no line end.
    {.name = "TosserFails",
     .requests = 1,
     .tosser = "printf 'inbound is locked' >&2; exit 3",
     .exitStatus = 1,
     .cycleLines = {"the tosser ended with status 3", "ended, status 1, 1 updated, 1 killed"},
     .stepLines = {"toss: inbound is locked", "areafix: answered",
                   "kordu KILL: Killed  1 Processed Areafix Messages"},
     .notes = {"the tosser ended with status 3", "ended, status 1, 1 updated, 1 killed"}},
    // kordu KILL would delete the requests unanswered.
    {.name = "AreafixManagerFails",
     .requests = 1,
     .areafix = "echo 'areas.cfg not found' >&2; exit 2",
     .exitStatus = 1,
     .cycleLines = {"the Areafix manager ended with status 2; kordu KILL left out",
                    "ended, status 1, 1 updated, 0 killed"},
     .stepLines = {"kordu:  1  Areafix messages updated and ready to be scanned by Areafix",
                   "areafix: areas.cfg not found"},
     .notes = {"the Areafix manager ended with status 2; kordu KILL left out",
               "ended, status 1, 1 updated, 0 killed"},
     .leftInNetmail = {"1.msg", "marked.dat"}},
    // kordu ends with status 0 after a report; the report is the failure.
    // kordu.cfg as echo writes it, with a line feed.
    {.name = "KorduReportsAFailure",
     .configuration = "netmail\n",
     .requests = 1,
     .exitStatus = 1,
     .cycleLines = {"ended, status 1, 0 updated, 0 killed"},
     .stepLines = {kScanReport, "areafix: answered", kCleanupReport},
     .notes = {kScanReport, kCleanupReport, "ended, status 1, 0 updated, 0 killed"},
     .leftInNetmail = {"1.msg"}},
    // A log that cannot be opened fails a cycle that is clean otherwise;
    // its lines go to standard error.
    {.name = "LogCannotBeOpened",
     .requests = 1,
     .log = LogPlace::folderMissing,
     .exitStatus = 1,
     .cycleLines = {"ended, status 1, 1 updated, 1 killed"},
     .stepLines = {"toss: tossed", "kordu KILL: Killed  1 Processed Areafix Messages"},
     .notes = {"cannot write the log {log}; the lines of this cycle follow on standard error",
               "ended, status 1, 1 updated, 1 killed"},
     .reason = "{log}"},
    // What the cycle finds does not hang on the log: kordu's reports are
    // named all the same.
    {.name = "LogCannotBeOpenedAndKorduReportsAFailure",
     .configuration = "netmail\n",
     .requests = 1,
     .log = LogPlace::folderMissing,
     .exitStatus = 1,
     .cycleLines = {"ended, status 1, 0 updated, 0 killed"},
     .stepLines = {kScanReport, "areafix: answered", kCleanupReport},
     .notes = {"cannot write the log {log}; the lines of this cycle follow on standard error",
               kScanReport, kCleanupReport, "ended, status 1, 0 updated, 0 killed"},
     .reason = "{log}",
     .leftInNetmail = {"1.msg"}},
    // A log that opens and takes no line (a full disk): a clean cycle fails.
    {.name = "LogTakesNoLine",
     .requests = 1,
     .log = LogPlace::full,
     .exitStatus = 1,
     .cycleLines = {"ended, status 1, 1 updated, 1 killed"},
     .stepLines = {"toss: tossed", "kordu KILL: Killed  1 Processed Areafix Messages"},
     .notes = {"{log} did not take every line; the lines it did not take are above",
               "ended, status 1, 1 updated, 1 killed"},
     .reason = "printf"},
    // The tosser goes on only once its first line stands in the log.
    {.name = "LinesLoggedAsTheyCome",
     .tosser = "echo first\n"
               "i=0\n"
               "until grep -q ' toss: first$' '{log}'; do\n"
               "  i=$((i + 1))\n"
               "  [ \"$i\" -le 100 ] || { echo 'first line not in the log after 10 s'; exit 1; }\n"
               "  sleep 0.1\n"
               "done\n"
               "echo second",
     .cycleLines = {"ended, status 0, 0 updated, 0 killed"},
     .stepLines = {"toss: first", "toss: second"},
     .notes = {}},
};

class Cycle : public CycleScript, public ::testing::WithParamInterface<CycleCase> {};

TEST_P(Cycle, EndsWithItsStatusAndLogsEveryLine) {
  const CycleCase& c = GetParam();
  setUpNode(c.configuration, c.requests, c.tosser, c.areafix, c.log);
  CycleOutcome outcome = runCycle();

  EXPECT_EQ(outcome.exitStatus, c.exitStatus);
  EXPECT_EQ(outcome.output, "");
  // Every line reaches the log, or standard error when the log fails.
  const Lines& lines = c.log == LogPlace::writable ? outcome.logged : outcome.loggedOnError;
  EXPECT_TRUE(c.log == LogPlace::writable ? outcome.loggedOnError.empty() : outcome.logged.empty());
  EXPECT_EQ(labelled(lines, "cycle"), c.cycleLines);
  EXPECT_EQ(firstMissing(lines, c.stepLines), "") << ::testing::PrintToString(lines);
  Lines notes;
  for (const std::string& note : c.notes)
    notes.push_back(withLog(note, logPath()));
  EXPECT_EQ(outcome.notes, notes);
  if (c.reason.empty()) {
    EXPECT_EQ(outcome.reasons, Lines{});
  } else {
    std::string reason = withLog(c.reason, logPath());
    EXPECT_TRUE(std::any_of(
        outcome.reasons.begin(), outcome.reasons.end(),
        [&](const std::string& line) { return line.find(reason) != std::string::npos; }))
        << "no line of the shell names " << reason << ": "
        << ::testing::PrintToString(outcome.reasons);
  }
  EXPECT_EQ(fileNames(netmail()), c.leftInNetmail);
}

INSTANTIATE_TEST_SUITE_P(Cycles, Cycle, ::testing::ValuesIn(kCycleCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A cycle started while the last one still runs (cron after ten minutes of
// a slow tosser) does nothing and says so; the running one ends as usual.
// The stand-in tosser fails when a second one runs beside it.
TEST_F(CycleScript, ASecondCycleAtOnceIsSkipped) {
  setUpNode("netmail\r\n", 1,
            "mkdir tosser-running || { echo 'a second tosser beside the first'; exit 1; }\n"
            "i=0\n"
            "while [ ! -e release ]; do\n"
            "  i=$((i + 1)); [ \"$i\" -le 200 ] || exit 1\n"
            "  sleep 0.1\n"
            "done\n"
            "rmdir tosser-running",
            "echo answered", LogPlace::writable);
  RunningProgram first(cycleRun("first-errors.txt"));
  ASSERT_TRUE(first.waitUntil([&] { return fs::exists(spool() / "tosser-running"); }));
  CycleOutcome second = runCycle("second-errors.txt");
  writeFile(spool() / "release", "");
  CycleOutcome firstOutcome = outcomeOf(first.finish(), "first-errors.txt");

  EXPECT_EQ(second.exitStatus, 0);
  EXPECT_EQ(second.notes, Lines{"the last cycle is still running; this one is skipped"});
  EXPECT_EQ(firstOutcome.exitStatus, 0);
  EXPECT_EQ(firstOutcome.notes, Lines{});
  EXPECT_EQ(
      labelled(firstOutcome.logged, "cycle"),
      (Lines{"the last cycle is still running; this one is skipped",
             "ended, status 0, 0 updated, 0 killed", "ended, status 0, 1 updated, 1 killed"}));
  EXPECT_EQ(labelled(firstOutcome.logged, "toss"), Lines{});
  EXPECT_EQ(fileNames(netmail()), Lines{});
}

}  // namespace
}  // namespace kordu::testing
