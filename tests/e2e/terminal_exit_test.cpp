// How a run leaves a real terminal: the key wait after an unhandled failure,
// and the cursor, colours and terminal modes after the end, also when the run
// is ended by Ctrl-C, SIGTERM or SIGHUP.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <regex>
#include <thread>

#include "app/title_line.h"
#include "support/terminal_fixture.h"

namespace kordu::testing {
namespace {

const std::string kPrompt = "Hit any key to return to system";
// No blank at its end: the captured rows lose their trailing blanks.
const std::string kShellPrompt = "typed>";

// After kordu: its exit status into kordu-status.txt, the terminal modes
// into modes-after.txt, then a shell prompt and a line read from the
// terminal into reply.txt.
std::string thenUseTheTerminal() {
  return "echo $? > kordu-status.txt; stty -a > modes-after.txt; printf '" + kShellPrompt +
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
  void waitUntilKorduWaitsForAKey(pid_t korduPid) {
    ASSERT_TRUE(terminal->waitForText(kPrompt)) << "no key prompt";
    auto deadline = std::chrono::steady_clock::now() + kTerminalWait;
    while (std::chrono::steady_clock::now() < deadline) {
      ASSERT_FALSE(terminal->ended()) << "kordu ended without a fresh key";
      bool singleKeys = (terminal->terminalModes().c_lflag & ICANON) == 0;
      if (singleKeys && terminal->unreadInputBytes() == 0 && processSleeps(korduPid)) return;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    FAIL() << "kordu never waited for a key";
  }

  pid_t korduPid() {
    std::optional<pid_t> pid;
    auto deadline = std::chrono::steady_clock::now() + kTerminalWait;
    while (!(pid = terminal->findProcess("kordu")) && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (!pid) ADD_FAILURE() << "kordu is not running";
    return pid.value_or(-1);
  }

  // Waits for the file `name` in the run folder.
  bool waitForFile(const std::string& name) {
    auto deadline = std::chrono::steady_clock::now() + kTerminalWait;
    while (!std::filesystem::exists(dir / name)) {
      if (std::chrono::steady_clock::now() >= deadline) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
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

TEST_F(TerminalExit, UnhandledFailureReportsThenWaitsForOneUnechoedKey) {
  std::filesystem::remove(dir / "kordu.cfg");
  start("stty -a > modes-before.txt; " + kordu() + "; " + thenUseTheTerminal());
  pid_t pid = korduPid();
  waitUntilKorduWaitsForAKey(pid);
  std::vector<std::string> rows = terminal->rows();
  EXPECT_EQ(rows[0], "");
  EXPECT_TRUE(std::regex_match(
      rows[1], std::regex("File not found in line No line number in module DERIR    at address "
                          "[0-9A-F]{4}:[0-9A-F]{4}")))
      << rows[1];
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
  start("stty -a > modes-before.txt; : > ready; while [ ! -e go ]; do sleep 0.01; done; " +
        kordu() + "; " + thenUseTheTerminal());
  ASSERT_TRUE(waitForFile("ready"));
  terminal->sendText("abc");
  terminal->sendKeys({"Enter", "q"});
  writeFile(dir / "go", "");
  pid_t pid = korduPid();
  waitUntilKorduWaitsForAKey(pid);

  terminal->sendKeys({"y"});
  ASSERT_TRUE(terminal->waitForText(kShellPrompt));
  EXPECT_EQ(korduStatus(), 0);
  expectTheTerminalUsable();
}

// Where the run is when the signal comes.
enum class Moment { atTheKeyPrompt, whileTheListingRuns };

struct SignalCase {
  const char* name;
  int signal;
  Moment moment;
};

const SignalCase kSignalCases[] = {
    {"CtrlCAtTheKeyPrompt", SIGINT, Moment::atTheKeyPrompt},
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
  // after it has drawn its screen, and the report is in its colours.
  std::string interpreter = signalCase.moment == Moment::atTheKeyPrompt
                                ? comspec("nolist.sh", "exit 0\n")
                                : comspec("slow.sh", ": > interpreter-started\nexec sleep 60\n");
  start("stty -a > modes-before.txt; " + interpreter + kordu() + "; " + thenUseTheTerminal());
  pid_t pid = korduPid();
  if (signalCase.moment == Moment::atTheKeyPrompt) {
    waitUntilKorduWaitsForAKey(pid);
    EXPECT_EQ(terminal->rows()[0], std::string(app::TitleLine).substr(0, 69));
  } else {
    ASSERT_TRUE(waitForFile("interpreter-started"));
  }

  if (signalCase.signal == SIGINT) {
    terminal->sendKeys({"C-c"});
  } else {
    ASSERT_EQ(::kill(pid, signalCase.signal), 0);
  }

  ASSERT_TRUE(terminal->waitForText(kShellPrompt));
  EXPECT_EQ(korduStatus(), 128 + signalCase.signal) << "ended by the signal's default action";
  if (signalCase.moment == Moment::atTheKeyPrompt) {
    EXPECT_EQ(terminal->rows()[0], std::string(app::TitleLine).substr(0, 69)) << "the screen stays";
  }
  expectTheTerminalUsable();
}

INSTANTIATE_TEST_SUITE_P(Signals, TerminalSignal, ::testing::ValuesIn(kSignalCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kordu::testing
