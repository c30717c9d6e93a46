// The PC's 80 by 25 colour text screen as a model of cells.
//
// The model is what the program's screen holds: each cell's character byte
// and attribute byte, the cursor and the current colours. The screen
// operations change it by their rules (text flow, wrap, control bytes,
// scrolling of rows 1 to 24); the terminal renderer (terminal_renderer.h)
// shows it. The model records which cells an operation touched, so that the
// renderer looks at those cells only.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace kordu::runtime {

inline constexpr int kScreenRows = 25;
inline constexpr int kScreenColumns = 80;
// Rows 1 to 24 scroll; row 25 never does.
inline constexpr int kScrollingRows = 24;

// The attribute of the starting colours, light grey on black.
inline constexpr std::uint8_t kStartingAttribute = 0x07;

struct Cell {
  std::uint8_t character = ' ';
  std::uint8_t attribute = kStartingAttribute;

  bool operator==(const Cell&) const = default;
};

// Row 1 to 25 and column 1 to 81; column 81 means that column 80 of the row
// was just written and the next byte goes to column 1 of the next row.
struct CursorPosition {
  int row = 1;
  int column = 1;

  bool operator==(const CursorPosition&) const = default;
};

// The columns of one row that operations have touched since the changes were
// last taken; empty when first > last.
struct ColumnSpan {
  int first = kScreenColumns + 1;
  int last = 0;

  bool empty() const { return first > last; }
};

// What operations did since the changes were last taken.
struct ScreenChanges {
  std::array<ColumnSpan, kScreenRows + 1> rows{};  // index 1 to 25
  bool clearedWholeScreen = false;
  int beeps = 0;

  bool any() const;
};

class ScreenModel {
 public:
  // Every cell a blank in attribute 07h, the cursor at row 1, column 1, the
  // colours 7 on 0; no changes recorded.
  ScreenModel() = default;

  // All 25 rows become blanks in the current attribute; cursor to row 1,
  // column 1.
  void clearScreen();

  // Foreground 0 to 31 (16 and up blink), background 0 to 15; anything else
  // raises 5 "Illegal function call" and changes nothing.
  void setColour(int foreground, int background);

  // Row 1 to 25, column 1 to 80; anything else raises 5 and changes nothing.
  void locate(int row, int column);

  // Writes `text` at the cursor and ends the line: the fit rule, the wrap at
  // column 81, the control bytes 07h, 09h, 0Ah to 0Dh and 1Ch to 1Fh, and
  // scrolling of rows 1 to 24 when a line ends on row 24 or 25.
  void writeLine(std::string_view text);

  // Puts the cursor where another program left it; values outside the
  // screen are brought to its nearest edge.
  void placeCursor(CursorPosition position);

  // Row 1 to 25, column 1 to 80.
  const Cell& cell(int row, int column) const;
  CursorPosition cursor() const { return cursor_; }
  std::uint8_t attribute() const { return attribute_; }
  int foreground() const { return foreground_; }
  int background() const { return background_; }

  const ScreenChanges& changes() const { return changes_; }
  void forgetChanges() { changes_ = ScreenChanges{}; }

 private:
  Cell& cellAt(int row, int column);
  void touch(int row, int firstColumn, int lastColumn);
  void clearRows(int firstRow, int lastRow);
  void endLine();
  void scrollUp();
  bool fitsInOneGo(std::string_view text) const;
  void writeInOneGo(std::string_view text);
  void writeByte(std::uint8_t byte);
  void putCharacter(std::uint8_t byte);
  void writeTab();
  void moveCursor(int rowStep, int columnStep);

  std::array<Cell, kScreenRows * kScreenColumns> cells_{};
  CursorPosition cursor_;
  int foreground_ = 7;
  int background_ = 0;
  std::uint8_t attribute_ = kStartingAttribute;
  ScreenChanges changes_;
};

// The attribute byte of a foreground 0 to 31 and a background 0 to 15:
// foreground mod 16, background mod 8 in bits 4 to 6, bit 7 for 16 and up.
std::uint8_t attributeOf(int foreground, int background);

}  // namespace kordu::runtime
