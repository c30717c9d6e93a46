// How a run leaves a real terminal: the key wait after an unhandled failure,
// and the cursor, colours and terminal modes after the end, also when the run
// is ended by Ctrl-C, Ctrl-\, SIGTERM or SIGHUP.
#include <gtest/gtest.h>
#include <signal.h>

#include <ostream>

#include "support/terminal_fixture.h"
#include "support/title_text.h"

namespace kordu::testing {
namespace {

const std::string kPrompt = "Hit any key to return to system";

// The report line of a run without kordu.cfg.
const std::string kMissingConfigurationReport =
    "File not found in line No line number in module DERIR    at address 2100:0010";

// Before kordu: the terminal modes into modes-before.txt.
const std::string kNoteTheModes = "stty -a > modes-before.txt; ";

// After kordu: its exit status into kordu-status.txt, the terminal modes
// into modes-after.txt, then a shell prompt and a line read from the
// terminal into reply.txt.
std::string thenUseTheTerminal() {
  return "; echo $? > kordu-status.txt; stty -a > modes-after.txt; printf '" + kShellPrompt +
         "'; read -r reply; printf '%s' \"$reply\" > reply.txt";
}

class TerminalExit : public TerminalTest {
 protected:
  // An interpreter script in the run folder, named by COMSPEC.
  std::string comspec(const std::string& name, const std::string& body) {
    writeFile(dir / name, "#!/bin/sh\n" + body);
    std::filesystem::permissions(dir / name, std::filesystem::perms::owner_all);
    return "COMSPEC=" + shellQuoted((dir / name).string()) + " ";
  }

  // Waits until kordu waits for a key: it has set the terminal to deliver
  // single keys, nothing typed is left unread, and it is blocked reading.
  // Meanwhile the cursor stays hidden, as for the whole run.
  void waitUntilKorduWaitsForAKey(pid_t korduPid) {
    ASSERT_TRUE(terminal->waitForText(kPrompt)) << "no key prompt";
    auto korduEnded = [&] { return std::filesystem::exists(dir / "kordu-status.txt"); };
    bool waits = waitUntil([&] {
      if (korduEnded()) return true;
      bool singleKeys = (terminal->terminalModes().c_lflag & ICANON) == 0;
      return singleKeys && terminal->unreadInputBytes() == 0 && processSleeps(korduPid);
    });
    ASSERT_FALSE(korduEnded()) << "kordu ended without a fresh key";
    ASSERT_TRUE(waits) << "kordu never waited for a key";
    EXPECT_FALSE(terminal->cursor().visible) << "the cursor shows while kordu runs";
  }

  pid_t korduPid() {
    std::optional<pid_t> pid;
    if (!waitUntil([&] { return (pid = terminal->findProcess("kordu")).has_value(); })) {
      ADD_FAILURE() << "kordu is not running";
    }
    return pid.value_or(-1);
  }

  bool waitForFile(const std::string& name) {
    return waitUntil([&] { return std::filesystem::exists(dir / name); });
  }

  // The shell after kordu: the cursor shows, the shell's text has the
  // terminal's own colours, a typed line is echoed and read, and the modes
  // are those before the run.
  void expectTheTerminalUsable() {
    ASSERT_TRUE(terminal->waitForText(kShellPrompt)) << "the shell did not go on";
    EXPECT_TRUE(terminal->cursor().visible);
    expectShellColours(kShellPrompt);
    terminal->sendText("hello");
    terminal->sendKeys({"Enter"});
    ASSERT_EQ(terminal->waitForEnd(), 0);
    EXPECT_EQ(readFile(dir / "reply.txt"), "hello");
    expectShellColours(kShellPrompt + "hello");
    EXPECT_EQ(readFile(dir / "modes-after.txt"), readFile(dir / "modes-before.txt"));
  }

  // `text` shows on the screen in the terminal's default colours.
  void expectShellColours(const std::string& text) {
    std::vector<std::string> rows = terminal->rows();
    std::vector<std::vector<TerminalCell>> cells = terminal->cells();
    for (std::size_t row = 0; row < rows.size(); ++row) {
      std::size_t at = rows[row].find(text);
      if (at == std::string::npos) continue;
      for (std::size_t column = at; column < at + text.size(); ++column) {
        const TerminalCell& cell = cells[row][column];
        EXPECT_EQ(cell.foreground, sgr::defaultColour) << "column " << column + 1;
        EXPECT_EQ(cell.background, sgr::defaultColour) << "column " << column + 1;
      }
      return;
    }
    ADD_FAILURE() << "\"" << text << "\" is not on the screen";
  }

  int korduStatus() { return std::stoi(readFile(dir / "kordu-status.txt")); }
};

// Runs that end normally, each leaving its own colours in force.
struct NormalEndCase {
  const char* name;
  std::string arguments;
  std::string processedList;  // marked.dat, when not empty
  int lastRow;
  std::string lastLine;
};

std::ostream& operator<<(std::ostream& out, const NormalEndCase& normalEnd) {
  return out << normalEnd.name;
}

const NormalEndCase kNormalEndCases[] = {
    {.name = "ScanInYellow",
     .arguments = "",
     .processedList = "",
     .lastRow = 8,
     .lastLine = " 1  Areafix messages updated and ready to be scanned by Areafix"},
    {.name = "CleanupInLightGreen",
     .arguments = "KILL",
     .processedList = "2.msg\r\n",
     .lastRow = 6,
     .lastLine = "Killed  1 Processed Areafix Messages"},
};

class TerminalNormalEnd : public TerminalExit,
                          public ::testing::WithParamInterface<NormalEndCase> {};

TEST_P(TerminalNormalEnd, LeavesTheShellItsOwnColoursAndModes) {
  const NormalEndCase& normalEnd = GetParam();
  addMessage("2.msg", {.attributeLow = normalEnd.processedList.empty() ? uint8_t{0} : uint8_t{2}});
  if (!normalEnd.processedList.empty()) {
    writeFile(netmail() / "marked.dat", normalEnd.processedList);
  }
  start(kNoteTheModes + kordu(normalEnd.arguments) + thenUseTheTerminal());

  ASSERT_TRUE(terminal->waitForText(kShellPrompt)) << "the shell did not go on";
  EXPECT_EQ(korduStatus(), 0);
  std::vector<std::string> rows = terminal->rows();
  auto lastRow = static_cast<std::size_t>(normalEnd.lastRow);
  EXPECT_EQ(rows[lastRow - 1], normalEnd.lastLine);
  EXPECT_EQ(rows[lastRow], kShellPrompt) << "the shell goes on where the screen's cursor stands";
  expectTheTerminalUsable();
}

INSTANTIATE_TEST_SUITE_P(Runs, TerminalNormalEnd, ::testing::ValuesIn(kNormalEndCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(TerminalExit, UnhandledFailureReportsThenWaitsForOneUnechoedKey) {
  std::filesystem::remove(dir / "kordu.cfg");
  start(kNoteTheModes + kordu() + thenUseTheTerminal());
  waitUntilKorduWaitsForAKey(korduPid());
  std::vector<std::string> rows = terminal->rows();
  EXPECT_EQ(rows[0], "");
  EXPECT_EQ(rows[1], kMissingConfigurationReport);
  EXPECT_EQ(rows[2], "");
  EXPECT_EQ(rows[3], kPrompt);

  terminal->sendKeys({"x"});
  ASSERT_TRUE(terminal->waitForText(kShellPrompt));
  EXPECT_EQ(korduStatus(), 0);
  rows = terminal->rows();
  EXPECT_EQ(rows[3], kPrompt) << "the key is not echoed";
  EXPECT_EQ(rows[4], kShellPrompt) << "a line end follows the key";
  expectTheTerminalUsable();
}

TEST_F(TerminalExit, KeysTypedBeforeThePromptDoNotEndTheWait) {
  std::filesystem::remove(dir / "kordu.cfg");
  // The keys are typed while the shell waits to start kordu; nobody reads
  // them before kordu's prompt.
  start(kNoteTheModes + ": > ready; while [ ! -e go ]; do sleep 0.01; done; " + kordu() +
        thenUseTheTerminal());
  ASSERT_TRUE(waitForFile("ready"));
  terminal->sendText("abc");
  terminal->sendKeys({"Enter", "q"});
  // Their echo shows that they have reached the terminal.
  ASSERT_TRUE(waitUntil([&] {
    std::vector<std::string> rows = terminal->rows();
    return rows[0] == "abc" && rows[1] == "q";
  })) << "the typed keys never reached the terminal";
  writeFile(dir / "go", "");
  waitUntilKorduWaitsForAKey(korduPid());

  terminal->sendKeys({"y"});
  ASSERT_TRUE(terminal->waitForText(kShellPrompt));
  EXPECT_EQ(korduStatus(), 0);
  expectTheTerminalUsable();
}

// Runs in the terminal with one of the standard streams redirected: the
// report is written, but nobody is asked for a key.
struct OneStreamRedirectedCase {
  const char* name;
  std::string redirection;
  bool reportOnTheScreen;
};

std::ostream& operator<<(std::ostream& out, const OneStreamRedirectedCase& redirected) {
  return out << redirected.name;
}

const OneStreamRedirectedCase kOneStreamRedirectedCases[] = {
    {.name = "InputFromAFile", .redirection = " < /dev/null", .reportOnTheScreen = true},
    {.name = "OutputToAFile", .redirection = " > out.txt", .reportOnTheScreen = false},
};

class TerminalOneStreamRedirected : public TerminalExit,
                                    public ::testing::WithParamInterface<OneStreamRedirectedCase> {
};

TEST_P(TerminalOneStreamRedirected, UnhandledFailureEndsWithoutTheKeyWait) {
  const OneStreamRedirectedCase& redirected = GetParam();
  std::filesystem::remove(dir / "kordu.cfg");
  start(kNoteTheModes + kordu() + redirected.redirection + thenUseTheTerminal());

  ASSERT_TRUE(terminal->waitForText(kShellPrompt)) << "kordu waited for a key";
  EXPECT_EQ(korduStatus(), 0);
  std::vector<std::string> rows = terminal->rows();
  if (redirected.reportOnTheScreen) {
    EXPECT_EQ(rows[1], kMissingConfigurationReport);
    EXPECT_EQ(rows[2], kShellPrompt) << "nothing between the report and the shell";
  } else {
    EXPECT_EQ(readFile(dir / "out.txt"), "\r\n" + kMissingConfigurationReport + "\r\n");
    EXPECT_EQ(rows[0], kShellPrompt) << "nothing on the screen";
  }
  expectTheTerminalUsable();
}

INSTANTIATE_TEST_SUITE_P(Runs, TerminalOneStreamRedirected,
                         ::testing::ValuesIn(kOneStreamRedirectedCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Where the run is when the signal comes.
enum class Moment { atTheKeyPrompt, whileTheListingRuns };

struct SignalCase {
  const char* name;
  int signal;
  Moment moment;
};

std::ostream& operator<<(std::ostream& out, const SignalCase& signalCase) {
  return out << signalCase.name;
}

const SignalCase kSignalCases[] = {
    {"CtrlCAtTheKeyPrompt", SIGINT, Moment::atTheKeyPrompt},
    {"CtrlBackslashAtTheKeyPrompt", SIGQUIT, Moment::atTheKeyPrompt},
    {"SigtermAtTheKeyPrompt", SIGTERM, Moment::atTheKeyPrompt},
    {"SighupAtTheKeyPrompt", SIGHUP, Moment::atTheKeyPrompt},
    {"CtrlCWhileTheListingRuns", SIGINT, Moment::whileTheListingRuns},
    {"SigtermWhileTheListingRuns", SIGTERM, Moment::whileTheListingRuns},
    {"SighupWhileTheListingRuns", SIGHUP, Moment::whileTheListingRuns},
};

class TerminalSignal : public TerminalExit, public ::testing::WithParamInterface<SignalCase> {};

TEST_P(TerminalSignal, EndsByTheSignalAndLeavesTheTerminalUsable) {
  const SignalCase& signalCase = GetParam();
  // At the key prompt: the interpreter writes no listing, so the scan fails
  // after it has drawn its screen, and the report is in its colours. While
  // the listing runs: the interpreter waits until kordu is gone.
  std::string interpreter =
      signalCase.moment == Moment::atTheKeyPrompt
          ? comspec("nolist.sh", "exit 0\n")
          : comspec("slow.sh",
                    ": > interpreter-started\nwhile kill -0 $PPID 2>/dev/null; do sleep 0.05; "
                    "done\n");
  start(kNoteTheModes + interpreter + kordu() + thenUseTheTerminal());
  pid_t pid = korduPid();
  if (signalCase.moment == Moment::atTheKeyPrompt) {
    waitUntilKorduWaitsForAKey(pid);
    EXPECT_EQ(terminal->rows()[0], std::string(kTitleLine).substr(0, 69));
  } else {
    ASSERT_TRUE(waitForFile("interpreter-started"));
  }

  if (signalCase.signal == SIGINT) {
    terminal->sendKeys({"C-c"});
  } else if (signalCase.signal == SIGQUIT) {
    terminal->sendKeys({"C-\\"});
  } else {
    // Never -1: that would signal every process the test may signal.
    ASSERT_GT(pid, 0) << "kordu was not found";
    ASSERT_EQ(::kill(pid, signalCase.signal), 0);
  }

  ASSERT_TRUE(terminal->waitForText(kShellPrompt));
  EXPECT_EQ(korduStatus(), 128 + signalCase.signal) << "ended by the signal's default action";
  if (signalCase.moment == Moment::atTheKeyPrompt) {
    EXPECT_EQ(terminal->rows()[0], std::string(kTitleLine).substr(0, 69)) << "the screen stays";
  }
  expectTheTerminalUsable();
}

INSTANTIATE_TEST_SUITE_P(Signals, TerminalSignal, ::testing::ValuesIn(kSignalCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kordu::testing
