// Shows the screen model on an ANSI/VT terminal, at the terminal's top-left.
//
// The renderer remembers what the terminal shows and, after each screen
// operation, sends only the cells that differ, in one write: every run of
// changed cells is placed with an absolute cursor move, its colours set with
// SGR and its characters written as UTF-8 glyphs of code page 437. Blank
// cells are painted as spaces in their attribute. The terminal cursor stays
// hidden while the program draws; it is put where the model's cursor stands
// only when someone else writes next (a report, a child process, the end).
// Without colours the cells are drawn in the terminal's own: the renderer
// only ever resets the SGR state, and sends everything else as it would.
#pragma once

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "runtime/screen/screen_model.h"

namespace kordu::runtime {

// Whether the terminal draws the screen's colours.
enum class ScreenColours { shown, none };

class TerminalRenderer {
 public:
  // Receives the bytes of one write.
  using Sink = std::function<void(std::string_view)>;

  // Hides the terminal cursor.
  static constexpr std::string_view kHideCursor = "\x1b[?25l";

  // What the terminal shows is unknown at first.
  explicit TerminalRenderer(Sink sink, ScreenColours colours = ScreenColours::shown)
      : sink_(std::move(sink)), screenColours_(colours) {}

  // Sends what the model's recorded changes made different from what the
  // terminal shows, and its beeps as BEL, in one write (none when nothing
  // differs); then forgets the model's changes. A screen clearing that finds
  // the terminal's content unknown erases the terminal first.
  void present(ScreenModel& model);

  // Writes `bytes` as they stand: from the model's cursor, in the model's
  // colours, when the terminal cursor follows the model; else wherever the
  // terminal's cursor is. Afterwards the terminal's content is unknown and
  // its cursor no longer follows the model.
  void writeThrough(const ScreenModel& model, std::string_view bytes);

  // Before another program uses the terminal: the cursor shown at the
  // model's cursor, colours reset. Afterwards as after writeThrough().
  void handOver(const ScreenModel& model);

  // After the other program: the cursor hidden again.
  void takeBack();

  // What leaves the terminal as the program's last screen: the cursor at
  // the model's cursor (column 80 for 81) when it follows the model, the
  // colours reset, the cursor shown.
  std::string leavingSequence(const ScreenModel& model) const;

 private:
  void paintRow(std::string& out, const ScreenModel& model, int row, ColumnSpan span);
  void appendColours(std::string& out, std::uint8_t attribute);
  void appendCursorMove(std::string& out, const ScreenModel& model) const;
  void forgetTerminalContent();

  Sink sink_;
  ScreenColours screenColours_;
  std::array<Cell, kScreenRows * kScreenColumns> shown_{};
  std::array<bool, kScreenRows * kScreenColumns> known_{};
  bool anyKnown_ = false;
  // The attribute that the terminal's SGR state draws, when it is one;
  // without colours, set once the state is reset.
  std::optional<std::uint8_t> colours_;
  bool cursorFollowsModel_ = false;
};

// The SGR parameters of a PC attribute: "0;FG;BG" and ";5" when it blinks.
std::string sgrParameters(std::uint8_t attribute);

}  // namespace kordu::runtime
