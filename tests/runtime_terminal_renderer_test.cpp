/*
 * Checks that the bytes the renderer sends make a terminal show what a screen model holds. The
 * renderer hands its writes to a callback that stores them; the fixture's present() feeds the new
 * ones to VtScreen, a small terminal whose cells are compared with the model's by character,
 * colours and blinking. Other tests compare the exact bytes, which shows how little is sent for a
 * change and what is sent again after a report or a child process. The last test runs two
 * renderers side by side, one without colours, on two models given the same operations.
 */
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "runtime/run/failure_trap.h"
#include "runtime/screen/cp437_glyphs.h"
#include "runtime/screen/terminal_renderer.h"

namespace kordu::runtime {
namespace {

// The SGR codes of the PC colours, numbered as the PC numbers them.
constexpr std::array<int, 16> kForegroundCodes = {30, 34, 32, 36, 31, 35, 33, 37,
                                                  90, 94, 92, 96, 91, 95, 93, 97};
// Eight only: the top bit of an attribute means blinking, so three bits are left for the
// background.
constexpr std::array<int, 8> kBackgroundCodes = {40, 44, 42, 46, 41, 45, 43, 47};

// A small VT terminal that understands exactly what the renderer may send and
// records anything else as a fault.
class VtScreen {
 public:
  struct Cell {
    std::string glyph = "?";  // never written
    int foreground = -1;      // -1: the terminal's default
    int background = -1;
    bool blink = false;
  };

  // The helpers return the position after what they took. Cursor and colours last from one call to
  // the next, but a sequence or glyph has to lie whole in one piece, as nothing of a cut one is
  // kept.
  void feed(std::string_view bytes) {
    for (std::size_t at = 0; at < bytes.size();) {
      unsigned char byte = static_cast<unsigned char>(bytes[at]);
      if (byte == 0x1B) {
        at = sequence(bytes, at);
      } else if (byte == 0x07) {
        ++beeps;
        ++at;
      } else if (byte < 0x20 || byte == 0x7F) {
        fault("raw control byte " + std::to_string(byte));
        ++at;
      } else {
        at = glyph(bytes, at);
      }
    }
  }

  const Cell& cell(int row, int column) const {
    return cells_[static_cast<std::size_t>((row - 1) * 80 + column - 1)];
  }

  std::vector<std::string> faults;
  int beeps = 0;
  bool cursorVisible = true;
  int row = 1;
  int column = 1;

 private:
  void fault(const std::string& what) { faults.push_back(what); }

  // Takes ESC [ up to the first of five final letters and gives act() what stands between: for ESC
  // [5;35H that is "5;35" and H. Without a final letter the rest of the piece is given up, since
  // there is no telling where the next glyph starts.
  std::size_t sequence(std::string_view bytes, std::size_t at) {
    std::size_t end = bytes.find_first_of("HmJlh", at + 2);
    if (at + 1 >= bytes.size() || bytes[at + 1] != '[' || end == std::string_view::npos) {
      fault("unknown escape sequence");
      return bytes.size();
    }
    std::string parameters(bytes.substr(at + 2, end - at - 2));
    act(parameters, bytes[end]);
    return end + 1;
  }

  // The result is never empty, as the loop also runs for an empty text: "" gives 0, "5;35" gives 5
  // and 35, "5;" gives 5 and 0. act() relies on this when it takes the first value unchecked.
  static std::vector<int> numbers(const std::string& parameters) {
    std::vector<int> values;
    std::size_t start = 0;
    while (start <= parameters.size()) {
      std::size_t end = parameters.find(';', start);
      if (end == std::string::npos) end = parameters.size();
      std::string piece = parameters.substr(start, end - start);
      values.push_back(piece.empty() ? 0 : std::stoi(piece));
      start = end + 1;
    }
    return values;
  }

  void act(const std::string& parameters, char final) {
    if (final == 'l' || final == 'h') {
      if (parameters != "?25") fault("mode " + parameters);
      cursorVisible = final == 'h';
    } else if (final == 'J') {
      if (parameters != "2") fault("erase " + parameters);
      cells_.fill(Cell{" "});
    } else if (final == 'H') {
      std::vector<int> place = numbers(parameters);
      row = std::max(place[0], 1);
      column = place.size() > 1 ? std::max(place[1], 1) : 1;
    } else {
      for (int code : numbers(parameters))
        colour(code);
    }
  }

  // The codes of a sequence act one after the other on the pen: 0;97;40;5 resets it, then sets
  // foreground, background and blinking. What a sequence leaves out stays in force.
  void colour(int code) {
    if (code == 0) {
      pen_ = Cell{};
    } else if (code == 5 || code == 25) {
      pen_.blink = code == 5;
    } else if ((code >= 30 && code <= 37) || (code >= 90 && code <= 97)) {
      pen_.foreground = code;
    } else if (code >= 40 && code <= 47) {
      pen_.background = code;
    } else {
      fault("SGR " + std::to_string(code));
    }
  }

  // Takes one UTF-8 character, its length told by the lead byte: E2h means 3 bytes. After column
  // 80 the column becomes 81 and the next glyph is a fault, so the renderer has to place the
  // cursor for the next row rather than count on the terminal to wrap.
  std::size_t glyph(std::string_view bytes, std::size_t at) {
    unsigned char lead = static_cast<unsigned char>(bytes[at]);
    std::size_t size = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    if (row > 25 || column > 80) {
      fault("glyph off the 80 by 25 screen");
    } else {
      Cell written = pen_;
      written.glyph = std::string(bytes.substr(at, size));
      cells_[static_cast<std::size_t>((row - 1) * 80 + column - 1)] = written;
      ++column;
    }
    return at + size;
  }

  std::array<Cell, 2000> cells_{};
  Cell pen_;
};

class TerminalRendererTest : public ::testing::Test {
 protected:
  // Sends what the last operation changed and shows it on the terminal.
  void present() {
    // handOver() and writeThrough() add to `writes` too; starting from here keeps their bytes away
    // from the small terminal.
    std::size_t before = writes.size();
    renderer.present(model);
    for (std::size_t index = before; index < writes.size(); ++index)
      terminal.feed(writes[index]);
  }

  void expectTerminalShowsModel() {
    ASSERT_TRUE(terminal.faults.empty()) << terminal.faults.front();
    for (int row = 1; row <= kScreenRows; ++row) {
      for (int column = 1; column <= kScreenColumns; ++column) {
        const Cell& cell = model.cell(row, column);
        const VtScreen::Cell& shown = terminal.cell(row, column);
        bool same = shown.glyph == cp437Glyph(cell.character) &&
                    shown.foreground == kForegroundCodes[cell.attribute & 0x0F] &&
                    shown.background == kBackgroundCodes[(cell.attribute >> 4) & 0x07] &&
                    shown.blink == ((cell.attribute & 0x80) != 0);
        ASSERT_TRUE(same) << "row " << row << ", column " << column << ": shows \"" << shown.glyph
                          << "\" " << shown.foreground << "/" << shown.background
                          << (shown.blink ? " blinking" : "") << " for character "
                          << int{cell.character} << ", attribute " << int{cell.attribute};
      }
    }
  }

  // Declared before the renderer, whose callback writes into it: members are built in this order
  // and destroyed in reverse, so the vector outlives the callback.
  std::vector<std::string> writes;
  ScreenModel model;
  TerminalRenderer renderer{[this](std::string_view bytes) { writes.emplace_back(bytes); }};
  VtScreen terminal;
};

TEST(SgrColours, PcColourBitsMapToSgrOrder) {
  struct Case {
    std::uint8_t attribute;
    const char* parameters;
  };
  // The PC counts blue as 1 and red as 4, SGR the other way round: 1Eh is 14 on 1, so 93 and 44.
  // Each text starts with 0, which ends a blinking left from before; D9h has its top bit set and
  // adds 5.
  const Case cases[] = {
      {0x07, "0;37;40"}, {0x1E, "0;93;44"},   {0x0C, "0;91;40"},   {0x0A, "0;92;40"},
      {0x08, "0;90;40"}, {0x71, "0;34;47"},   {0x36, "0;33;46"},   {0x4D, "0;95;41"},
      {0x23, "0;36;42"}, {0x8F, "0;97;40;5"}, {0xD9, "0;94;45;5"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.attribute));
    EXPECT_EQ(sgrParameters(c.attribute), c.parameters);
  }
}

TEST_F(TerminalRendererTest, FirstClearingErasesTheTerminalAndPaintsEveryCell) {
  model.setColour(14, 1);
  model.clearScreen();
  present();
  ASSERT_EQ(writes.size(), 1u);
  EXPECT_EQ(writes[0].rfind("\x1b[0m\x1b[2J", 0), 0u);
  // Blank cells are painted, not left to the erase: the erased terminal has
  // its default colours, which the check below would catch.
  expectTerminalShowsModel();
}

TEST_F(TerminalRendererTest, EachOperationIsOneWriteAndUnchangedCellsAreNotSent) {
  model.clearScreen();
  present();
  writes.clear();

  model.setColour(14, 0);
  model.locate(5, 1);
  present();
  EXPECT_TRUE(writes.empty()) << "colours and cursor alone change no cell";

  const std::string forty = "Resetting the recieved bit in 12345.msg ";
  ASSERT_EQ(forty.size(), 40u);
  model.locate(5, 1);
  model.writeLine(forty);
  present();
  ASSERT_EQ(writes.size(), 1u);
  // Background and column are left out: the pen already has background 0 from the clearing, and a
  // move without a column goes to column 1. Only the foreground changes, from 37 to 93.
  EXPECT_EQ(writes[0], "\x1b[5H\x1b[93m" + forty);

  model.locate(5, 1);
  model.writeLine(forty);
  present();
  EXPECT_EQ(writes.size(), 1u) << "the same text again sends nothing";

  model.locate(5, 1);
  model.writeLine("Resetting the recieved bit in 12346.msg ");
  present();
  ASSERT_EQ(writes.size(), 2u);
  // The two texts differ in their byte 35, 5 against 6. One move and one glyph are enough, with no
  // colours, as 93 is still in force.
  EXPECT_EQ(writes[1], "\x1b[5;35H6");
  expectTerminalShowsModel();
}

TEST_F(TerminalRendererTest, AWrappingAndScrollingLineIsStillOneWrite) {
  model.clearScreen();
  present();
  model.locate(24, 1);
  model.writeLine("\x07" + std::string(200, '#'));
  present();
  // One write for the clearing and one for the line, with its beep, two wraps and three scrolls.
  ASSERT_EQ(writes.size(), 2u);
  EXPECT_EQ(terminal.beeps, 1);
  expectTerminalShowsModel();
}

TEST_F(TerminalRendererTest, RandomOperationsKeepTheTerminalEqualToTheModel) {
  // The fixed seed repeats the same steps from run to run, so a failing step can be found again.
  std::mt19937 random(20261222);
  auto pick = [&random](int lowest, int highest) {
    return std::uniform_int_distribution<int>(lowest, highest)(random);
  };
  model.clearScreen();
  present();
  for (int step = 0; step < 400; ++step) {
    SCOPED_TRACE(step);
    std::size_t before = writes.size();
    switch (pick(0, 9)) {
      case 0:
        model.setColour(pick(0, 31), pick(0, 15));
        model.clearScreen();
        break;
      case 1:
        model.setColour(pick(0, 31), pick(0, 15));
        break;
      default: {
        model.locate(pick(1, 25), pick(1, 80));
        std::string text;
        // The bytes cover all 256 values, so beeps, clearings, tabs and cursor moves can occur
        // inside the texts.
        for (int length = pick(0, 120); length > 0; --length)
          text += static_cast<char>(pick(0, 255));
        model.writeLine(text);
      }
    }
    present();
    ASSERT_LE(writes.size(), before + 1);
    expectTerminalShowsModel();
  }
}

TEST_F(TerminalRendererTest, ReportsAndChildProcessesStartAtTheModelsCursor) {
  EXPECT_EQ(renderer.leavingSequence(model), "\x1b[0m\x1b[?25h");
  renderer.writeThrough(model, "\r\nearly");
  EXPECT_EQ(writes.back(), "\r\nearly") << "nothing drawn yet: the terminal's own cursor";

  model.setColour(14, 0);
  model.clearScreen();
  present();
  model.locate(8, 1);
  model.writeLine("summary");
  present();
  // Row 9, because the line end after "summary" on row 8 put the model's cursor there. Before the
  // first present() the sequence had no move at all.
  EXPECT_EQ(renderer.leavingSequence(model), "\x1b[9H\x1b[0m\x1b[?25h");

  renderer.handOver(model);
  EXPECT_EQ(writes.back(), "\x1b[9H\x1b[0m\x1b[?25h");
  renderer.takeBack();
  EXPECT_EQ(writes.back(), TerminalRenderer::kHideCursor);
  EXPECT_EQ(renderer.leavingSequence(model), "\x1b[0m\x1b[?25h")
      << "the child owns the cursor until the screen is drawn again";

  model.clearScreen();
  present();
  // After takeBack() the renderer no longer counts on the cells it sent before, so this clearing
  // starts with an erase; on a known screen it would send only the differences.
  EXPECT_EQ(writes.back().rfind("\x1b[0m\x1b[2J", 0), 0u) << "the child's screen is erased";
  renderer.writeThrough(model, "\r\nreport");
  EXPECT_EQ(writes.back(), "\x1b[1H\r\nreport");
}

TEST_F(TerminalRendererTest, ClearingAKnownScreenSendsOnlyTheCellsThatChange) {
  model.clearScreen();
  present();
  model.locate(2, 1);
  model.writeLine("x");
  present();
  model.clearScreen();
  present();
  ASSERT_EQ(writes.size(), 3u);
  // Only row 2, column 1 differs from the cleared screen. The blank has the colours in force, so
  // none are sent.
  EXPECT_EQ(writes[2], "\x1b[2H ");
}

TEST_F(TerminalRendererTest, AfterAReportTheTouchedCellsAreRepaintedEvenWhenUnchanged) {
  model.clearScreen();
  model.locate(3, 1);
  model.writeLine("ab");
  present();
  renderer.writeThrough(model, "text the model does not know");
  model.locate(3, 1);
  model.writeLine("ab");
  present();
  // The report may have changed cells and colours, so the full set 0;37;40 is sent, not a
  // difference, and "ab" is painted though the model's cells are the same.
  EXPECT_EQ(writes.back(), "\x1b[3H\x1b[0;37;40mab");
}

// The SGR parameters that `bytes` send, one text per sequence, and the
// bytes without those sequences.
struct SgrSplit {
  std::vector<std::string> sgr;
  std::string rest;
};

SgrSplit splitSgr(std::string_view bytes) {
  SgrSplit split;
  for (std::size_t at = 0; at < bytes.size();) {
    if (bytes[at] == '\x1b' && at + 1 < bytes.size() && bytes[at + 1] == '[') {
      std::size_t end = bytes.find_first_of("HmJlh", at + 2);
      // Only sequences that end in m are cut out. A move such as ESC [5H falls through and its
      // bytes go into `rest` one by one, so that moves and erasing are compared along with the
      // glyphs.
      if (end != std::string_view::npos && bytes[end] == 'm') {
        split.sgr.emplace_back(bytes.substr(at + 2, end - at - 2));
        at = end + 1;
        continue;
      }
    }
    split.rest += bytes[at++];
  }
  return split;
}

// Without colours the renderer sends what it sends with them (the cursor's
// moves, hiding and showing, the erasing, every glyph, one write for each),
// less every SGR sequence but a reset: the cells show in the terminal's own
// colours, blinking none.
TEST(TerminalRendererWithoutColours, SendsTheSameScreenButOnlyResetsTheColours) {
  std::vector<std::string> coloured;
  std::vector<std::string> plain;
  TerminalRenderer withColours([&](std::string_view bytes) { coloured.emplace_back(bytes); });
  TerminalRenderer withoutColours([&](std::string_view bytes) { plain.emplace_back(bytes); },
                                  ScreenColours::none);
  ScreenModel colouredModel;
  ScreenModel plainModel;
  VtScreen terminal;
  std::mt19937 random(20261231);
  auto pick = [&random](int lowest, int highest) {
    return std::uniform_int_distribution<int>(lowest, highest)(random);
  };
  auto onBoth = [&](const std::function<void(ScreenModel&)>& operation) {
    operation(colouredModel);
    operation(plainModel);
  };
  for (int step = 0; step < 400; ++step) {
    SCOPED_TRACE(step);
    // Drawn outside onBoth(), which runs its operation twice: drawing inside would give the two
    // models different colours.
    int foreground = pick(0, 31);
    int background = pick(0, 15);
    switch (pick(0, 11)) {
      case 0:
        onBoth([&](ScreenModel& model) {
          model.setColour(foreground, background);
          model.clearScreen();
        });
        break;
      case 1:
        onBoth([&](ScreenModel& model) { model.setColour(foreground, background); });
        break;
      case 2:
        withColours.writeThrough(colouredModel, "report");
        withoutColours.writeThrough(plainModel, "report");
        break;
      case 3:
        withColours.handOver(colouredModel);
        withoutColours.handOver(plainModel);
        withColours.takeBack();
        withoutColours.takeBack();
        break;
      default: {
        int row = pick(1, 25);
        int column = pick(1, 80);
        std::string text;
        for (int length = pick(0, 120); length > 0; --length)
          text += static_cast<char>(pick(0, 255));
        onBoth([&](ScreenModel& model) {
          model.locate(row, column);
          model.writeLine(text);
        });
      }
    }
    std::size_t before = plain.size();
    withColours.present(colouredModel);
    withoutColours.present(plainModel);
    // What writeThrough() and handOver() send holds the report's raw bytes,
    // which the small terminal does not take; the cells they leave are
    // painted again by later presents.
    for (std::size_t index = before; index < plain.size(); ++index)
      terminal.feed(plain[index]);
    // Equal counts let the loop at the end pair the writes by index. A cell that changes only its
    // colour is thus sent without colours too.
    ASSERT_EQ(plain.size(), coloured.size());
    EXPECT_EQ(withoutColours.leavingSequence(plainModel),
              withColours.leavingSequence(colouredModel));
  }
  for (std::size_t index = 0; index < plain.size(); ++index) {
    SCOPED_TRACE("write " + std::to_string(index));
    SgrSplit plainSplit = splitSgr(plain[index]);
    for (const std::string& parameters : plainSplit.sgr)
      ASSERT_EQ(parameters, "0") << "only resets";
    ASSERT_EQ(plainSplit.rest, splitSgr(coloured[index]).rest);
  }
  ASSERT_TRUE(terminal.faults.empty()) << terminal.faults.front();
  for (int row = 1; row <= kScreenRows; ++row) {
    for (int column = 1; column <= kScreenColumns; ++column) {
      const VtScreen::Cell& shown = terminal.cell(row, column);
      ASSERT_EQ(shown.glyph, cp437Glyph(plainModel.cell(row, column).character))
          << "row " << row << ", column " << column;
      ASSERT_EQ(shown.foreground, -1);
      ASSERT_EQ(shown.background, -1);
      ASSERT_FALSE(shown.blink);
    }
  }
}

}  // namespace
}  // namespace kordu::runtime
