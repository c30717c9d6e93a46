// Asked with "--help" or "--version", kordu and kordu-command say what they
// are, exit 0 and touch nothing; every other command tail still chooses a
// mode, so a request that a scan would delete stays only when nobody scans.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/folder_snapshot.h"
#include "support/netmail_fixture.h"

namespace kordu::testing {
namespace {

// Runs kordu and kordu-command with many argument lists and checks the output, the exit status and
// what became of the files. infoCases pairs each recognised question with its answer, run starts a
// program in the prepared folder, and expectAnswer judges the text; the first test compares
// snapshots to prove that nothing changed. The other two tests hold the opposite side: near misses
// such as "-hh" must make kordu scan and kordu-command refuse. A new spelling of a question
// therefore belongs in infoCases, and must not stay among the near misses.
const std::string kVersion = KORDU_PROJECT_VERSION;

// Lines of the help text may be left out here: expectAnswer looks for each entry on its own and
// checks neither order nor adjacency. Only the first and last entries are tied to a place, so they
// must stay the text's real first and last lines.
const std::vector<std::string> kKorduUsage = {
    "Usage: kordu                   scan the netmail folder",
    "       kordu KILL              clean up: delete the requests that scans marked",
    "       kordu --help | -h | /?  show this text",
    "       kordu --version         show the version",
    "A second scan deletes the requests that the first one marked, unless the",
    "Areafix manager ran between them.",
    "  kordu.cfg   in the current directory; its first line is the netmail folder",
    "  marked.dat  in the netmail folder: the requests that scans have marked",
    "  COMSPEC     the command interpreter that lists the netmail folder;",
    "              without it, kordu-command from the folder that holds kordu",
    "  TERM        unset, empty or \"dumb\": the screen's lines are written as",
    "  NO_COLOR    set and not empty: the screen is drawn without colours",
    "Manual: man kordu",
};

const std::vector<std::string> kCommandUsage = {
    "Usage: kordu-command /C dir PATTERN[>FILE]",
    "       kordu-command --help | -h | /?  show this text",
    "       kordu-command --version         show the version",
    "\"dir PATTERN\" lists the entries that PATTERN matches in the DOS \"dir\"",
    "layout, sorted by name, each line ended by CR LF, or \"File not found\" when",
    "goes into FILE, created or emptied first; without it, to standard output.",
    "Manual: man kordu-command",
};

struct InfoCase {
  std::string program;
  std::vector<std::string> arguments;
  // Usage: the first and last of these begin and end the output, and every
  // one is a line of it. Version: the one line is the whole output.
  std::vector<std::string> lines;
};

// The expected lines also tell which program answered, since a version answer is compared whole
// and the two usage texts begin and end differently.
std::vector<InfoCase> infoCases() {
  const std::string kordu = KORDU_BINARY;
  const std::string command = KORDU_COMMAND_BINARY;
  const std::vector<std::string> korduVersion = {"kordu " + kVersion};
  const std::vector<std::string> commandVersion = {"kordu-command " + kVersion};
  return {
      {kordu, {"--help"}, kKorduUsage},
      {kordu, {"--HELP"}, kKorduUsage},
      {kordu, {"--hElp"}, kKorduUsage},
      {kordu, {"-h"}, kKorduUsage},
      {kordu, {"-H"}, kKorduUsage},
      {kordu, {"/?"}, kKorduUsage},
      {kordu, {"  --help"}, kKorduUsage},  // blanks in front are dropped
      {kordu, {"", "-h"}, kKorduUsage},    // joined: " -h"
      {kordu, {"/?\rKILL"}, kKorduUsage},  // the tail ends at the CR
      {kordu, {"--version"}, korduVersion},
      {kordu, {"--VERSION"}, korduVersion},
      {kordu, {"--Version"}, korduVersion},
      {command, {"--help"}, kCommandUsage},
      {command, {"--HELP"}, kCommandUsage},
      {command, {"-h"}, kCommandUsage},
      {command, {"-H"}, kCommandUsage},
      {command, {"/?"}, kCommandUsage},
      {command, {"--version"}, commandVersion},
      {command, {"--VERSION"}, commandVersion},
  };
}

// Brackets keep empty arguments and blanks visible in a failure message: {"", "-h"} is shown as
// "[] [-h]".
std::string traceOf(const std::string& program, const std::vector<std::string>& arguments,
                    bool terminal) {
  std::string trace = std::filesystem::path(program).filename().string();
  for (const std::string& argument : arguments)
    trace += " [" + argument + "]";
  return trace + (terminal ? " on a terminal" : " into a pipe");
}

// A terminal turns every LF into CR LF on its way to the test.
std::string withoutTerminalLineEnds(std::string output) {
  // Each pass drops one CR and searches again from the start, so "\r\r\n" also shrinks to "\n"; a
  // CR with no LF after it stays.
  for (std::size_t at; (at = output.find("\r\n")) != std::string::npos;)
    output.erase(at, 1);
  return output;
}

// Needs at least one expected line, and the size alone picks the check: one entry must be the
// whole output, several are looked up as lines of it.
void expectAnswer(const std::string& output, const std::vector<std::string>& expected) {
  if (expected.size() == 1) {
    EXPECT_EQ(output, expected.front() + "\n");
    return;
  }
  EXPECT_TRUE(output.starts_with(expected.front() + "\n")) << output;
  EXPECT_TRUE(output.ends_with("\n" + expected.back() + "\n")) << output;
  // The LF put in front lets the first line match like the others, and the LF on both sides
  // demands whole lines: "Manual: man kordu" is not found in "Manual: man kordu-command".
  for (const std::string& line : expected)
    EXPECT_NE(("\n" + output).find("\n" + line + "\n"), std::string::npos) << "missing: " << line;
}

// A run folder that every mode would change: a scan deletes 2.msg (marked
// by an earlier scan), marks 3.msg and adds it to "marked.dat"; a clean-up
// deletes 2.msg and the list.
class ProgramInfo : public NetmailTest {
 protected:
  void SetUp() override {
    NetmailTest::SetUp();
    fillFolder();
  }

  // Also puts the folder back after a scan: 2.msg returns, 3.msg is unmarked again and the list
  // names 2.msg alone. A test that scans repeatedly must call it before each run.
  void fillFolder() {
    addMessage("2.msg", {.attributeLow = 0x02});
    addMessage("3.msg");
    writeFile(netmail() / "marked.dat", "2.msg\r\n");
  }

  // The environment is the same with and without a terminal, so a pair of runs differs only in
  // where the output goes.
  ProgramResult run(const std::string& program, const std::vector<std::string>& arguments,
                    bool terminal) {
    return runProgram({.program = program,
                       .arguments = arguments,
                       .workingDirectory = dir.path(),
                       // A terminal that can show the screen, whatever the
                       // test itself runs in.
                       .environment = {{"TERM", "xterm"}, {"NO_COLOR", std::nullopt}},
                       .terminal = terminal});
  }

  // Files of the netmail folder are entered as "netmail/2.msg", so they cannot overwrite an entry
  // of the same name from the run folder. Added, removed and changed files all make two snapshots
  // unequal.
  FolderSnapshot everything() const {
    FolderSnapshot snapshot = snapshotOf(dir.path());
    for (const auto& [name, bytes] : snapshotOf(netmail()))
      snapshot["netmail/" + name] = bytes;
    return snapshot;
  }
};

TEST_F(ProgramInfo, HelpAndVersionAnswerOnStandardOutputAndTouchNothing) {
  // Taken once and never renewed: after a run that changes something, the later runs fail this
  // comparison too, so the first trace reported is the one to look at.
  const FolderSnapshot before = everything();
  for (const InfoCase& question : infoCases()) {
    for (bool terminal : {false, true}) {
      SCOPED_TRACE(traceOf(question.program, question.arguments, terminal));
      ProgramResult result = run(question.program, question.arguments, terminal);
      EXPECT_EQ(result.exitStatus, 0);
      // Checked on the terminal as well, where the environment would let a scan draw its screen.
      EXPECT_EQ(result.output.find('\x1B'), std::string::npos) << "an escape sequence was written";
      // Piped output is compared untouched, so a CR before an LF there fails the test instead of
      // being hidden.
      expectAnswer(terminal ? withoutTerminalLineEnds(result.output) : result.output,
                   question.lines);
      EXPECT_EQ(everything(), before);
    }
  }
}

// The control for the test above: on the same terminal a scan does draw, and
// does delete and mark.
TEST_F(ProgramInfo, EveryOtherTailStillScans) {
  const std::string scanning = "Scanning netmail  For New Areafix Request....";
  // Blanks are dropped only in front: "--help " keeps its last one and a tab is not dropped, so
  // both scan. {"-h", "KILL"} becomes "-h KILL", which is neither a question nor the clean-up.
  for (std::vector<std::string> tail : std::vector<std::vector<std::string>>{{"--help", "now"},
                                                                             {"--help "},
                                                                             {"-hh"},
                                                                             {"--verbose"},
                                                                             {"--version", "x"},
                                                                             {"help"},
                                                                             {"\t-h"},
                                                                             {"/??"},
                                                                             {"-h", "KILL"}}) {
    for (bool terminal : {false, true}) {
      SCOPED_TRACE(traceOf(KORDU_BINARY, tail, terminal));
      fillFolder();
      const std::string unmarked = message("3.msg");
      ProgramResult result = run(KORDU_BINARY, tail, terminal);
      EXPECT_EQ(result.exitStatus, 0);
      if (terminal) {
        EXPECT_NE(result.output.find('\x1B'), std::string::npos);
      } else {
        std::vector<std::string> lines = linesOf(result.output);
        // Guards lines[1] below; being an ASSERT, it leaves the test at once and the remaining
        // tails are not run.
        ASSERT_GE(lines.size(), 2u) << result.output;
        EXPECT_EQ(lines[1], scanning);
      }
      EXPECT_FALSE(exists("2.msg"));
      // A clean-up would delete 2.msg too, so it is the marked 3.msg and the longer list that
      // prove a scan took place.
      EXPECT_EQ(message("3.msg"), markedCopy(unmarked));
      EXPECT_EQ(message("marked.dat"), "2.msg\r\n3.msg\r\n");
    }
  }
}

// Unlike kordu, this program does not drop blanks in front, so " --help" gets the note. After "/C"
// or "/c" a question is taken as a command to run, and fails as an unknown one with status 127
// instead of 64.
TEST_F(ProgramInfo, InterpreterAsksOnlyWithItsWholeArgumentList) {
  const std::string note = "kordu-command runs one command given as \"/C dir PATTERN[>FILE]\"\r\n";
  struct Case {
    std::vector<std::string> arguments;
    std::string output;
    int exitStatus;
  };
  const FolderSnapshot before = everything();
  for (const Case& other :
       std::vector<Case>{{{"--help", "now"}, note, 64},
                         {{"-hh"}, note, 64},
                         {{"--version", "x"}, note, 64},
                         {{" --help"}, note, 64},
                         {{"/C", "--help"}, "Bad command or file name\r\n", 127},
                         {{"/c", "/?"}, "Bad command or file name\r\n", 127}}) {
    SCOPED_TRACE(traceOf(KORDU_COMMAND_BINARY, other.arguments, false));
    // Always into a pipe, because the expected text holds its own CR LF, which a terminal would
    // turn into CR CR LF.
    ProgramResult result = run(KORDU_COMMAND_BINARY, other.arguments, false);
    EXPECT_EQ(result.output, other.output);
    EXPECT_EQ(result.exitStatus, other.exitStatus);
    EXPECT_EQ(everything(), before);
  }
}

}  // namespace
}  // namespace kordu::testing
