// What TERM and NO_COLOR make of a run in a real terminal: a terminal that
// cannot show the screen (TERM unset, empty or "dumb") gets the lines that a
// pipe gets and is asked for no key; NO_COLOR draws the screen as ever, in
// the terminal's own colours.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "support/terminal_fixture.h"
#include "support/title_text.h"

namespace kordu::testing {
namespace {

using Screen = std::vector<std::vector<TerminalCell>>;

// Every cell in the terminal's own colours, none blinking.
void expectNoColours(const Screen& screen) {
  for (std::size_t row = 0; row < screen.size(); ++row) {
    for (std::size_t column = 0; column < screen[row].size(); ++column) {
      const TerminalCell& cell = screen[row][column];
      bool plain = cell.foreground == sgr::defaultColour && cell.background == sgr::defaultColour &&
                   !cell.blink;
      ASSERT_TRUE(plain) << "row " << row + 1 << ", column " << column + 1 << " is coloured";
    }
  }
}

// `lines` as the pane's 25 rows show them: without trailing blanks, the
// rest empty.
std::vector<std::string> asRows(std::vector<std::string> lines) {
  for (std::string& line : lines)
    line.erase(line.find_last_not_of(' ') + 1);
  lines.resize(25);
  return lines;
}

struct TermCase {
  const char* name;
  std::string setting;  // the words before kordu
};

std::ostream& operator<<(std::ostream& out, const TermCase& termCase) {
  return out << termCase.name;
}

const TermCase kTermCases[] = {
    {"Unset", "env -u TERM "},
    {"Empty", "env TERM= "},
    {"Dumb", "env TERM=dumb "},
};

class TerminalThatCannotShowTheScreen : public TerminalTest,
                                        public ::testing::WithParamInterface<TermCase> {};

// The lines one after the other from the top, each ended by CR LF, with no
// cursor placed and no colour set; the scan does its work as ever.
TEST_P(TerminalThatCannotShowTheScreen, GetsTheLinesThatAPipeGets) {
  addMessage("2.msg", {.from = "Pekka", .to = "AREAFIX"});
  addMessage("3.msg", {.from = "Marta", .to = "areafix", .attributeLow = 0x02});

  TmuxSession& session = start(GetParam().setting + kordu());
  ASSERT_EQ(session.waitForEnd(), 0);

  EXPECT_EQ(
      session.rows(),
      asRows({std::string(kTitleLine), "Scanning netmail  For New Areafix Request....", blankLine(),
              fromLine("Pekka"), blankLine(), "Resetting the recieved bit in 2.msg for areafix!!!!",
              blankLine(), fromLine("Marta"), blankLine(),
              "This message has already been processed !!", "Killing netmail\\3.msg",
              " 1  Areafix messages updated and ready to be scanned by Areafix "}));
  expectNoColours(session.cells());
  EXPECT_EQ(session.cursor(), (TerminalCursor{.row = 13, .column = 1, .visible = true}));
  EXPECT_EQ(message("marked.dat"), "2.msg\r\n");
  EXPECT_FALSE(exists("3.msg"));
}

INSTANTIATE_TEST_SUITE_P(Term, TerminalThatCannotShowTheScreen, ::testing::ValuesIn(kTermCases),
                         [](const auto& info) { return std::string(info.param.name); });

class TerminalEnvironment : public TerminalTest {};

// The report of a run without kordu.cfg, and straight after it the shell:
// no key prompt, no wait.
TEST_F(TerminalEnvironment, DumbTerminalGetsTheReportWithoutTheKeyWait) {
  std::filesystem::remove(dir / "kordu.cfg");
  TmuxSession& session = start("env TERM=dumb " + kordu() +
                               "; echo $? > kordu-status.txt; printf '" + kShellPrompt + "'");
  ASSERT_EQ(session.waitForEnd(), 0) << "kordu waited for a key";
  EXPECT_EQ(readFile(dir / "kordu-status.txt"), "0\n");
  EXPECT_EQ(session.rows(),
            asRows({"",
                    "File not found in line No line number in module DERIR    at address "
                    "2100:0010",
                    kShellPrompt}));
  expectNoColours(session.cells());
}

// The screen drawn on its rows as on any terminal, the cursor shown at the
// screen's cursor at the end, but not a cell in colour.
TEST_F(TerminalEnvironment, NoColourDrawsTheScreenInTheTerminalsOwnColours) {
  addMessage("1.msg", {.from = "Jonna", .to = "Sysop"});
  addMessage("2.msg", {.from = "Jonna", .attributeLow = 0x02});
  addMessage("3.msg", {.from = "Pekka", .to = "areafix", .attributeLow = 0x06});

  TmuxSession& session = start("env NO_COLOR=1 " + kordu());
  ASSERT_EQ(session.waitForEnd(), 0);

  std::vector<std::string> expected(25);
  expected[0] = std::string(kTitleLine);
  expected[2] = "Scanning netmail  For New Areafix Request....";
  expected[4] = "From : Pekka" + std::string(31, ' ') + "   To: AREAFIX";
  expected[6] = "Resetting the recieved bit in 3.msg for areafix!!!!";
  expected[7] = " 1  Areafix messages updated and ready to be scanned by Areafix";
  EXPECT_EQ(session.rows(), asRows(expected));
  expectNoColours(session.cells());
  EXPECT_EQ(session.cursor(), (TerminalCursor{.row = 9, .column = 1, .visible = true}));
}

}  // namespace
}  // namespace kordu::testing
