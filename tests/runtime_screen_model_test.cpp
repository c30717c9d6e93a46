/*
 * Drives a screen of 25 rows by 80 columns held in memory and checks its cells, cursor, colours
 * and record of changes. Tables of flow cases go through checkFlow(), which starts a fresh model,
 * prints some lines, then writes one text and compares cells and cursor; the other tests call the
 * model directly. Rows and columns count from 1. A written line ends with a line end, which on row
 * 24 scrolls rows 1 to 24 up, so a text written there is expected on row 23.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "runtime/run/failure_trap.h"
#include "runtime/screen/screen_model.h"
#include "support/failure_of.h"

namespace kordu::runtime {
namespace {

// A text that must stand on the screen from `row`, `column` on.
struct Placed {
  int row;
  int column;
  std::string text;
};

// Reads along one row and does not wrap, so `column` + `count` - 1 may not pass 80. A text that
// flows over rows is checked with one Placed for each row.
std::string charactersAt(const ScreenModel& screen, int row, int column, std::size_t count) {
  std::string characters;
  for (std::size_t offset = 0; offset < count; ++offset)
    characters += static_cast<char>(screen.cell(row, column + static_cast<int>(offset)).character);
  return characters;
}

void expectPlaced(const ScreenModel& screen, const std::vector<Placed>& expected) {
  for (const Placed& placed : expected) {
    EXPECT_EQ(charactersAt(screen, placed.row, placed.column, placed.text.size()), placed.text)
        << "at row " << placed.row << ", column " << placed.column;
  }
}

using testing::failureOf;

std::string digits(std::size_t count) {
  std::string text;
  for (std::size_t index = 0; index < count; ++index)
    text += static_cast<char>('0' + index % 10);
  return text;
}

// Each case prints some lines first, then one text from `start`, and checks
// texts on the screen and the cursor.
struct FlowCase {
  const char* name;
  std::vector<Placed> before;
  CursorPosition start;
  std::string text;
  std::vector<Placed> expected;
  CursorPosition cursor;
};

class ScreenModelTest : public ::testing::Test {
 protected:
  // The line end belongs to the printing: a text put on row 24 has already scrolled to row 23 when
  // this returns, and the rows above it have moved up too.
  void printAt(const Placed& line) {
    screen.locate(line.row, line.column);
    screen.writeLine(line.text);
  }

  void checkFlow(const FlowCase& c) {
    SCOPED_TRACE(c.name);
    // A new model for each case: cells and colours left by the case before would otherwise decide
    // whether blanks are found.
    screen = ScreenModel{};
    for (const Placed& line : c.before)
      printAt(line);
    screen.locate(c.start.row, c.start.column);
    screen.writeLine(c.text);
    expectPlaced(screen, c.expected);
    EXPECT_EQ(screen.cursor(), c.cursor);
  }

  ScreenModel screen;
};

TEST_F(ScreenModelTest, TextFlowsWrapsAndEndsTheLine) {
  const std::string hundred = digits(100);
  const std::string eighty(80, 'x');
  // A text moves to the next row as a whole when it is longer than the 81 - column cells left: at
  // column 41 that is 40 cells, so 40 bytes stay and 41 move. From column 1 a longer text starts
  // at once and wraps after 80. In the 0Ch case the line end of "low" scrolls before the clearing,
  // so "low" stands on row 23 by then and "top" is gone.
  const FlowCase cases[] = {
      {"100 bytes from column 1 fill a row and 20 cells of the next",
       {},
       {3, 1},
       hundred,
       {{3, 1, hundred.substr(0, 80)}, {4, 1, hundred.substr(80) + std::string(60, ' ')}},
       {5, 1}},
      {"80 bytes from column 1 leave no empty row", {}, {6, 1}, eighty, {{6, 1, eighty}}, {7, 1}},
      {"79 blanks wipe a row but keep its column 80",
       {{7, 1, eighty}},
       {7, 1},
       std::string(79, ' '),
       {{7, 1, std::string(79, ' ') + "x"}},
       {8, 1}},
      {"a text that does not fit the rest of the row starts on the next",
       {},
       {3, 50},
       digits(40),
       {{3, 50, std::string(31, ' ')}, {4, 1, digits(40)}},
       {5, 1}},
      {"a text that fits exactly stays on the row",
       {},
       {3, 41},
       digits(40),
       {{3, 41, digits(40)}, {4, 1, std::string(80, ' ')}},
       {4, 1}},
      {"a text one byte longer than the rest of the row starts on the next",
       {},
       {3, 41},
       digits(41),
       {{3, 41, std::string(40, ' ')}, {4, 1, digits(41) + ' '}},
       {5, 1}},
      {"one byte fits column 80, two start on the next row",
       {{3, 80, "x"}},
       {4, 80},
       "ab",
       {{3, 80, "x"}, {4, 80, " "}, {5, 1, "ab "}},
       {6, 1}},
      {"an empty text only ends the line", {}, {9, 30}, "", {}, {10, 1}},
      {"NUL bytes take one cell each",
       {},
       {2, 1},
       std::string("NAME\0\0\0X", 8),
       {{2, 1, std::string("NAME\0\0\0X ", 9)}},
       {3, 1}},
      {"other control bytes are shown",
       {},
       {2, 1},
       "\x01\x08\x1B\x1A\x0E",
       {{2, 1, "\x01\x08\x1B\x1A\x0E"}},
       {3, 1}},
      {"CR and LF end the line",
       {},
       {2, 1},
       "a\rb\nc",
       {{2, 1, "a "}, {3, 1, "b "}, {4, 1, "c "}},
       {5, 1}},
      {"a beep writes nothing",
       {},
       {2, 1},
       "a\x07"
       "b",
       {{2, 1, "ab "}},
       {3, 1}},
      {"0Bh homes the cursor",
       {},
       {5, 1},
       "ab\x0B"
       "c",
       {{5, 1, "ab"}, {1, 1, "c"}},
       {2, 1}},
      {"0Ch clears rows 1 to 24 and keeps row 25",
       {{25, 1, "status"}, {1, 1, "top"}, {24, 1, "low"}},
       {10, 1},
       "x\x0C"
       "y",
       {{1, 1, "y  "}, {10, 1, " "}, {23, 1, "   "}, {24, 1, "   "}, {25, 1, "status"}},
       {2, 1}},
  };
  for (const FlowCase& c : cases)
    checkFlow(c);
}

TEST_F(ScreenModelTest, TabsStopAtEveryEighthColumnWithAtLeastOneBlank) {
  // Stops are at columns 1, 9, 17 and so on. After "a" the cursor is in column 2 and 7 blanks lead
  // to column 9; after 7 bytes one blank does; after 8 bytes it is already on the stop at 9, and 8
  // blanks lead to 17. In column 80 one blank ends the row.
  const FlowCase cases[] = {
      {"from column 2", {}, {2, 1}, "a\tb", {{2, 1, "a       b"}}, {3, 1}},
      {"one blank to the stop", {}, {2, 1}, "1234567\tX", {{2, 1, "1234567 X"}}, {3, 1}},
      {"a full stop apart at a stop",
       {},
       {2, 1},
       "12345678\tX",
       {{2, 1, "12345678        X"}},
       {3, 1}},
      {"from column 80 the blank fills it and the next byte wraps",
       {{2, 1, std::string(80, 'o')}},
       {2, 1},
       std::string(79, 'a') + "\tZ",
       {{2, 1, std::string(79, 'a') + " "}, {3, 1, "Z "}},
       {4, 1}},
  };
  for (const FlowCase& c : cases)
    checkFlow(c);
}

TEST_F(ScreenModelTest, CursorBytesWrapBetweenRowsButNeverLeaveTheScrollingRows) {
  const std::string row79(79, 'a');
  // 1Ch moves right, 1Dh left, 1Eh up and 1Fh down, writing nothing. From row 10, column 5, up and
  // U lead to row 9, column 6, and two steps down put D at row 11, column 6. That literal has to
  // be split: a hex escape takes in the hex digits that follow, so 1Fh and D would be read as one
  // escape.
  const FlowCase cases[] = {
      {"right past column 80 goes to the next row",
       {},
       {5, 1},
       row79 + "\x1C"
               "X",
       {{5, 1, row79 + " "}, {6, 1, "X "}},
       {7, 1}},
      {"left from column 1 goes to column 80 above",
       {},
       {5, 1},
       "\x1D"
       "X",
       {{4, 80, "X"}, {5, 1, " "}},
       {5, 1}},
      {"left after column 80 goes back onto it",
       {},
       {5, 1},
       std::string(80, 'a') + "\x1D"
                              "X",
       {{5, 1, row79 + "X"}, {6, 1, " "}},
       {6, 1}},
      {"left at row 1, column 1 stays",
       {},
       {1, 1},
       "\x1D"
       "X",
       {{1, 1, "X "}},
       {2, 1}},
      {"up at row 1 stays",
       {},
       {1, 5},
       "\x1E"
       "X",
       {{1, 5, "X"}},
       {2, 1}},
      {"up and down move one row",
       {},
       {10, 5},
       "\x1E"
       "U\x1F\x1F"
       "D",
       {{9, 5, "U"}, {10, 5, " "}, {11, 6, "D"}},
       {12, 1}},
      {"down at row 24 stays, and the line end scrolls",
       {},
       {24, 3},
       "\x1F"
       "X",
       {{23, 3, "X"}, {24, 1, std::string(80, ' ')}},
       {24, 1}},
      {"right at row 24, column 80 stays",
       {},
       {24, 1},
       row79 + "\x1C"
               "X",
       {{23, 1, row79 + "X"}},
       {24, 1}},
      {"up from row 25 enters row 24",
       {{25, 1, "status"}},
       {25, 3},
       "\x1E"
       "X",
       {{23, 3, "X"}, {25, 1, "status"}},
       {24, 1}},
      {"down at row 25 stays on it",
       {},
       {25, 3},
       "\x1F"
       "X",
       {{25, 3, "X"}},
       {24, 1}},
  };
  for (const FlowCase& c : cases)
    checkFlow(c);
}

TEST_F(ScreenModelTest, EightyBytesOnRow24ScrollOnce) {
  printAt({1, 1, "first"});
  printAt({2, 1, "second"});
  screen.setColour(14, 1);
  // Filling column 80 must not scroll by itself: the line end does it, once. "second" then moves
  // from row 2 to 1; another scroll would lose it and put the x's on row 22.
  printAt({24, 1, std::string(80, 'x')});
  expectPlaced(screen, {{1, 1, "second"}, {23, 1, std::string(80, 'x')}});
  EXPECT_EQ(screen.cursor(), (CursorPosition{24, 1}));
  for (int column = 1; column <= kScreenColumns; ++column)
    ASSERT_EQ(screen.cell(24, column), (Cell{' ', 0x1E})) << column;
}

TEST_F(ScreenModelTest, LineEndsOnRow25ScrollRows1To24AndKeepRow25) {
  printAt({25, 1, "status"});
  EXPECT_EQ(screen.cursor(), (CursorPosition{24, 1}));
  for (int line = 1; line <= 30; ++line)
    screen.writeLine("line " + std::to_string(line));
  expectPlaced(screen, {{1, 1, "line 8 "},
                        {22, 1, "line 29"},
                        {23, 1, "line 30"},
                        {24, 1, "       "},
                        {25, 1, "status "}});
  EXPECT_EQ(screen.cursor(), (CursorPosition{24, 1}));
}

TEST_F(ScreenModelTest, LongTextsWithControlBytesWrapAndScroll) {
  std::string text = "\x07" + digits(200);
  screen.locate(23, 1);
  screen.writeLine(text);
  // 200 cells take rows 23, 24 and a scrolled-in row; two scrolls in all.
  expectPlaced(screen, {{21, 1, digits(80)},
                        {22, 1, digits(160).substr(80)},
                        {23, 1, digits(200).substr(160) + " "},
                        {24, 1, std::string(80, ' ')}});
  EXPECT_EQ(screen.cursor(), (CursorPosition{24, 1}));
  EXPECT_EQ(screen.changes().beeps, 1);
}

TEST_F(ScreenModelTest, LocateAcceptsOnlyScreenPositions) {
  struct Case {
    int row;
    int column;
    bool accepted;
  };
  const Case cases[] = {{1, 1, true},    {25, 80, true},  {26, 1, false}, {0, 1, false},
                        {1, 81, false},  {1, 0, false},   {-1, 1, false}, {256, 1, false},
                        {1, 256, false}, {1, -300, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.row << ", " << c.column);
    screen.locate(12, 34);
    FailureCode code = failureOf([&] { screen.locate(c.row, c.column); });
    if (c.accepted) {
      EXPECT_EQ(code, FailureCode::none);
      EXPECT_EQ(screen.cursor(), (CursorPosition{c.row, c.column}));
    } else {
      EXPECT_EQ(code, FailureCode::illegalFunctionCall);
      EXPECT_EQ(screen.cursor(), (CursorPosition{12, 34}));
    }
  }
}

TEST_F(ScreenModelTest, SetColourGivesTheAttributeOrFails) {
  struct Case {
    int foreground;
    int background;
    int attribute;  // -1: raises 5
  };
  // The attribute is foreground modulo 16, plus 16 times background modulo 8, plus 80h for a
  // foreground of 16 or more. 12 on 9 gives 12 + 16 = 1Ch; 31 on 15 gives 15 + 112 + 128 = FFh.
  const Case cases[] = {{7, 0, 0x07}, {14, 1, 0x1E}, {16, 0, 0x80}, {31, 15, 0xFF}, {12, 9, 0x1C},
                        {32, 0, -1},  {7, 16, -1},   {-1, 0, -1},   {7, -1, -1},    {256, 0, -1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.foreground << " on " << c.background);
    screen.setColour(10, 0);
    FailureCode code = failureOf([&] { screen.setColour(c.foreground, c.background); });
    if (c.attribute >= 0) {
      EXPECT_EQ(code, FailureCode::none);
      EXPECT_EQ(screen.attribute(), c.attribute);
      // The numbers come back as given, not as the attribute holds them: after 12 on 9 the
      // background is 9, though the attribute keeps 1.
      EXPECT_EQ(screen.foreground(), c.foreground);
      EXPECT_EQ(screen.background(), c.background);
    } else {
      EXPECT_EQ(code, FailureCode::illegalFunctionCall);
      EXPECT_EQ(screen.attribute(), 0x0A);
    }
  }
}

TEST_F(ScreenModelTest, ClearScreenUsesTheCurrentColours) {
  printAt({4, 10, "text"});
  screen.setColour(14, 1);
  screen.clearScreen();
  // All 25 rows, unlike byte 0Ch in a text, which leaves row 25 alone.
  for (int row = 1; row <= kScreenRows; ++row) {
    for (int column = 1; column <= kScreenColumns; ++column)
      ASSERT_EQ(screen.cell(row, column), (Cell{' ', 0x1E})) << row << ", " << column;
  }
  EXPECT_EQ(screen.cursor(), (CursorPosition{1, 1}));
}

TEST_F(ScreenModelTest, CellsKeepTheColoursTheyWereWrittenIn) {
  screen.setColour(14, 1);
  printAt({1, 1, "title"});
  screen.setColour(12, 0);
  screen.writeLine("red");
  EXPECT_EQ(screen.cell(1, 1), (Cell{'t', 0x1E}));
  // The line end colours nothing: the cell after "title" keeps the 07h of a new model.
  EXPECT_EQ(screen.cell(1, 6), (Cell{' ', 0x07}));
  EXPECT_EQ(screen.cell(2, 1), (Cell{'r', 0x0C}));
  EXPECT_EQ(screen.cursor(), (CursorPosition{3, 1}));
}

TEST_F(ScreenModelTest, ChangesCoverTheCellsThatOperationsTouched) {
  screen.locate(5, 10);
  screen.writeLine("abc");
  screen.locate(2, 1);
  screen.writeLine("a\tb");
  const ScreenChanges& changes = screen.changes();
  // `rows` is indexed by the row number from 1, and `first` and `last` are columns, both included.
  // A tab's blanks count as touched: "a", 7 blanks and "b" give 1 to 9.
  EXPECT_EQ(changes.rows[5].first, 10);
  EXPECT_EQ(changes.rows[5].last, 12);
  EXPECT_EQ(changes.rows[2].first, 1);
  EXPECT_EQ(changes.rows[2].last, 9);
  // The line end on row 2 moved the cursor to row 3; a cursor alone is no change.
  EXPECT_TRUE(changes.rows[3].empty());
  EXPECT_FALSE(changes.clearedWholeScreen);
  screen.forgetChanges();
  EXPECT_FALSE(screen.changes().any());
}

TEST_F(ScreenModelTest, PlaceCursorKeepsToTheScreen) {
  struct Case {
    CursorPosition given;
    CursorPosition placed;
  };
  // Row and column are each brought to the nearest valid value, where locate() would raise: 40,
  // 120 becomes 25, 80.
  const Case cases[] = {{{3, 7}, {3, 7}}, {{40, 120}, {25, 80}}, {{0, 0}, {1, 1}}};
  for (const Case& c : cases) {
    screen.placeCursor(c.given);
    EXPECT_EQ(screen.cursor(), c.placed);
  }
}

}  // namespace
}  // namespace kordu::runtime
