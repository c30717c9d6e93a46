/*
 * Turns touched model cells into escape sequences, skipping those that the terminal is known to
 * show already. present() gathers one string from the touched spans and sends it in one piece.
 * writeThrough() and handOver() let other bytes reach the terminal, so both drop what was known
 * about it; the next present() paints its touched cells anew and lets the cursor follow the model
 * again.
 */
#include "runtime/screen/terminal_renderer.h"

#include <algorithm>

#include "runtime/screen/cp437_glyphs.h"

namespace kordu::runtime {
namespace {

constexpr std::string_view kResetColours = "\x1b[0m";
constexpr std::string_view kEraseTerminal = "\x1b[0m\x1b[2J";
constexpr std::string_view kResetAndShowCursor = "\x1b[0m\x1b[?25h";

// The PC numbers its colours blue, green, red from bit 0; SGR numbers them
// red, green, blue.
constexpr std::array<int, 8> kSgrColourOf = {0, 4, 2, 6, 1, 5, 3, 7};

// Bright foregrounds as 90 to 97 rather than bold, which some terminals
// draw in the dark colour.
int foregroundCode(std::uint8_t attribute) {
  int colour = attribute & 0x0F;
  // For attribute 1Eh the colour is 14, entry 6 of the table is 3, and the code is 93; its
  // background 1 gives 44.
  return colour < 8 ? 30 + kSgrColourOf[colour] : 90 + kSgrColourOf[colour - 8];
}

int backgroundCode(std::uint8_t attribute) {
  return 40 + kSgrColourOf[(attribute >> 4) & 0x07];
}

bool blinks(std::uint8_t attribute) {
  return (attribute & 0x80) != 0;
}

void appendNumber(std::string& out, int number) {
  out += std::to_string(number);
}

void appendMove(std::string& out, int row, int column) {
  out += "\x1b[";
  appendNumber(out, row);
  // A missing column means column 1 to the terminal.
  if (column != 1) {
    out += ';';
    appendNumber(out, column);
  }
  out += 'H';
}

std::size_t indexOf(int row, int column) {
  return static_cast<std::size_t>((row - 1) * kScreenColumns + (column - 1));
}

}  // namespace

// The leading 0 resets everything, so the result holds whatever the terminal's colours were: 9Eh
// gives "0;93;44;5".
std::string sgrParameters(std::uint8_t attribute) {
  std::string parameters = "0;";
  appendNumber(parameters, foregroundCode(attribute));
  parameters += ';';
  appendNumber(parameters, backgroundCode(attribute));
  if (blinks(attribute)) parameters += ";5";
  return parameters;
}

void TerminalRenderer::present(ScreenModel& model) {
  const ScreenChanges& changes = model.changes();
  std::string out;
  // With any cell known, a clear goes through paintRow() instead, which skips the cells that are
  // already blank in the right attribute.
  if (changes.clearedWholeScreen && !anyKnown_) {
    // Also clears what lies outside the 80 by 25 screen on a larger terminal.
    out += kEraseTerminal;
    colours_.reset();
  }
  for (int row = 1; row <= kScreenRows; ++row) {
    ColumnSpan span = changes.rows[static_cast<std::size_t>(row)];
    if (!span.empty()) paintRow(out, model, row, span);
  }
  out.append(static_cast<std::size_t>(changes.beeps), '\a');
  // `changes` refers into the model, so spans and beeps must be used before this empties them.
  model.forgetChanges();
  cursorFollowsModel_ = true;
  if (!out.empty()) sink_(out);
}

void TerminalRenderer::writeThrough(const ScreenModel& model, std::string_view bytes) {
  std::string out;
  // After an earlier writeThrough() or handOver() this is false, and the bytes continue where the
  // terminal's cursor stands.
  if (cursorFollowsModel_) {
    appendCursorMove(out, model);
    appendColours(out, model.attribute());
  }
  out += bytes;
  forgetTerminalContent();
  sink_(out);
}

void TerminalRenderer::handOver(const ScreenModel& model) {
  std::string out;
  if (cursorFollowsModel_) appendCursorMove(out, model);
  out += kResetAndShowCursor;
  forgetTerminalContent();
  sink_(out);
}

void TerminalRenderer::takeBack() {
  sink_(kHideCursor);
}

std::string TerminalRenderer::leavingSequence(const ScreenModel& model) const {
  std::string out;
  if (cursorFollowsModel_) appendCursorMove(out, model);
  out += kResetAndShowCursor;
  return out;
}

void TerminalRenderer::paintRow(std::string& out, const ScreenModel& model, int row,
                                ColumnSpan span) {
  int nextColumn = 0;  // where the terminal writes next on this row, once known
  for (int column = span.first; column <= span.last; ++column) {
    const Cell& cell = model.cell(row, column);
    std::size_t index = indexOf(row, column);
    if (known_[index] && shown_[index] == cell) continue;
    // The terminal advances by itself after a glyph, so only a gap needs a move: if columns 3, 4
    // and 7 differ, moves go out for 3 and 7.
    if (column != nextColumn) appendMove(out, row, column);
    appendColours(out, cell.attribute);
    out += cp437Glyph(cell.character);
    shown_[index] = cell;
    known_[index] = true;
    nextColumn = column + 1;
  }
  anyKnown_ = true;
}

// Sends only the SGR parameters that differ from the terminal's state.
void TerminalRenderer::appendColours(std::string& out, std::uint8_t attribute) {
  if (colours_ == attribute) return;
  if (screenColours_ == ScreenColours::none) {
    // Without colours a single reset is enough while the terminal's state is unknown; later
    // attribute changes send nothing.
    if (!colours_) out += kResetColours;
    colours_ = attribute;
    return;
  }
  out += "\x1b[";
  if (!colours_) {
    out += sgrParameters(attribute);
  } else {
    std::string parameters;
    auto add = [&parameters](int code) {
      if (!parameters.empty()) parameters += ';';
      appendNumber(parameters, code);
    };
    // Every attribute bit feeds one of these three codes, so differing attributes give at least
    // one parameter; an empty list would reset all colours. From 07h to 0Ah only 92 is sent.
    if (foregroundCode(attribute) != foregroundCode(*colours_)) add(foregroundCode(attribute));
    if (backgroundCode(attribute) != backgroundCode(*colours_)) add(backgroundCode(attribute));
    if (blinks(attribute) != blinks(*colours_)) add(blinks(attribute) ? 5 : 25);
    out += parameters;
  }
  out += 'm';
  colours_ = attribute;
}

void TerminalRenderer::appendCursorMove(std::string& out, const ScreenModel& model) const {
  CursorPosition cursor = model.cursor();
  // The model's column is 81 after a write to column 80, which the terminal does not have.
  appendMove(out, cursor.row, std::min(cursor.column, kScreenColumns));
}

void TerminalRenderer::forgetTerminalContent() {
  // shown_ may keep its old cells, since paintRow() trusts an entry only while its known_ flag is
  // set.
  known_.fill(false);
  anyKnown_ = false;
  colours_.reset();
  cursorFollowsModel_ = false;
}

}  // namespace kordu::runtime
