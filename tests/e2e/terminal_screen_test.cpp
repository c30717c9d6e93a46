// The screens that scan and clean-up runs leave in a real terminal: texts,
// colours as the terminal draws them, and the cursor after the run.
#include <gtest/gtest.h>

#include <ostream>

#include "support/terminal_fixture.h"
#include "support/title_text.h"

namespace kordu::testing {
namespace {

using Screen = std::vector<std::vector<TerminalCell>>;

// A row of the final screen: its text (trailing blanks left out) and the
// colours of that text.
struct ShownRow {
  int row;
  std::string text;
  int foreground;
};

struct ScreenCase {
  const char* name;
  std::vector<std::pair<std::string, MessageFields>> messages;
  std::string processedList;  // marked.dat, when not empty
  std::string arguments;
  std::vector<ShownRow> shown;  // every other row below row 1 is blank
  TerminalCursor cursorAfter;
};

std::ostream& operator<<(std::ostream& out, const ScreenCase& screenCase) {
  return out << screenCase.name;
}

// The sender as the screen shows its 36 stored bytes: NULs look blank.
std::string fromRow(const std::string& from) {
  return "From : " + from + std::string(36 - from.size(), ' ') + "   To: AREAFIX";
}

const std::string kBanner = "              ********* Cleaning Processed Areafix Messages *********";

const ScreenCase kScreenCases[] = {
    {.name = "ScanSummaryOverTheKillingLine",
     .messages = {{"1.msg", {.from = "Jonna", .to = "Sysop"}},
                  {"2.msg", {.from = "Jonna", .attributeLow = 0x02}},
                  {"3.msg", {.from = "Pekka", .to = "areafix", .attributeLow = 0x06}}},
     .processedList = "",
     .arguments = "",
     .shown = {{3, "Scanning netmail  For New Areafix Request....", sgr::yellow},
               {5, fromRow("Pekka"), sgr::yellow},
               {7, "Resetting the recieved bit in 3.msg for areafix!!!!", sgr::yellow},
               {8, " 1  Areafix messages updated and ready to be scanned by Areafix", sgr::yellow}},
     .cursorAfter = {.row = 9, .column = 1, .visible = true}},
    {.name = "ScanWithoutUpdatesKeepsTheKillingLine",
     .messages = {{"2.msg", {.from = "Marta", .attributeLow = 0x02}}},
     .processedList = "",
     .arguments = "",
     .shown = {{3, "Scanning netmail  For New Areafix Request....", sgr::yellow},
               {5, fromRow("Marta"), sgr::yellow},
               {7, "This message has already been processed !!", sgr::yellow},
               {8, "Killing netmail\\2.msg", sgr::lightRed}},
     .cursorAfter = {.row = 9, .column = 1, .visible = true}},
    {.name = "CleanupBannerAndKilledLines",
     .messages = {{"2.msg", {.attributeLow = 0x02}}, {"3.msg", {.attributeLow = 0x02}}},
     .processedList = "2.msg\r\n3.msg\r\n",
     .arguments = "KILL",
     .shown = {{2, kBanner, sgr::lightRed},
               {4, "Killing netmail\\2.msg", sgr::lightGreen},
               {5, "Killed netmail\\2.msg", sgr::lightGreen},
               {6, "Killing netmail\\3.msg", sgr::lightGreen},
               {7, "Killed netmail\\3.msg", sgr::lightGreen},
               {8, "Killed  2 Processed Areafix Messages", sgr::lightGreen}},
     .cursorAfter = {.row = 9, .column = 1, .visible = true}},
};

class TerminalScreen : public TerminalTest, public ::testing::WithParamInterface<ScreenCase> {};

void expectTitleRow(const Screen& screen) {
  expectColouredText(screen, 1, std::string(kTitleLine), sgr::yellow, sgr::blueBackground);
  // The title is 77 characters long: the last three cells keep the colours
  // of the screen clearing, light grey on black.
  for (int column = 78; column <= 80; ++column) {
    SCOPED_TRACE("row 1, column " + std::to_string(column));
    const TerminalCell& cell = screen[0][static_cast<std::size_t>(column - 1)];
    EXPECT_EQ(cell.glyph, " ");
    EXPECT_EQ(cell.foreground, sgr::lightGrey);
    EXPECT_EQ(cell.background, sgr::blackBackground);
  }
}

TEST_P(TerminalScreen, RunLeavesItsScreenAndShowsTheCursorAtTheModelsCursor) {
  const ScreenCase& screenCase = GetParam();
  for (const auto& [name, fields] : screenCase.messages)
    addMessage(name, fields);
  if (!screenCase.processedList.empty()) {
    writeFile(netmail() / "marked.dat", screenCase.processedList);
  }

  TmuxSession& session = start(kordu(screenCase.arguments));
  ASSERT_EQ(session.waitForEnd(), 0);

  Screen screen = session.cells();
  expectTitleRow(screen);
  std::vector<std::string> expectedRows(25);
  expectedRows[0] = std::string(kTitleLine).substr(0, 69);
  for (const ShownRow& shown : screenCase.shown) {
    expectedRows[static_cast<std::size_t>(shown.row - 1)] = shown.text;
    expectColouredText(screen, shown.row, shown.text, shown.foreground, sgr::blackBackground);
  }
  EXPECT_EQ(session.rows(), expectedRows);
  EXPECT_EQ(session.cursor(), screenCase.cursorAfter);
}

INSTANTIATE_TEST_SUITE_P(Runs, TerminalScreen, ::testing::ValuesIn(kScreenCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kordu::testing
