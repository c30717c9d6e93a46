/*
 * Applies text and cursor operations to a grid of cells and records the touched columns of each
 * row. writeLine() first decides whether the text needs a fresh row, then stores it in one go if
 * it fits and has no control bytes, or else passes it byte by byte through writeByte(), and
 * finally ends the line. Code that stores cells also calls touch(), since the renderer looks only
 * at recorded columns.
 */
#include "runtime/screen/screen_model.h"

#include <algorithm>

#include "runtime/base/failure.h"

namespace kordu::runtime {
namespace {

constexpr std::uint8_t kBeep = 0x07;
constexpr std::uint8_t kTab = 0x09;
constexpr std::uint8_t kLineFeed = 0x0A;
constexpr std::uint8_t kHome = 0x0B;
constexpr std::uint8_t kFormFeed = 0x0C;
constexpr std::uint8_t kCarriageReturn = 0x0D;
constexpr std::uint8_t kCursorRight = 0x1C;
constexpr std::uint8_t kCursorLeft = 0x1D;
constexpr std::uint8_t kCursorUp = 0x1E;
constexpr std::uint8_t kCursorDown = 0x1F;

// Texts longer than this always start on a fresh row.
constexpr std::size_t kLongText = 256;

// Must list the same bytes as the cases in writeByte(): one missing here would be stored as a
// character whenever the text fits in the row.
constexpr std::array<bool, 256> controlBytes() {
  std::array<bool, 256> table{};
  for (std::uint8_t byte : {kBeep, kTab, kLineFeed, kHome, kFormFeed, kCarriageReturn, kCursorRight,
                            kCursorLeft, kCursorUp, kCursorDown}) {
    table[byte] = true;
  }
  return table;
}
constexpr std::array<bool, 256> kIsControlByte = controlBytes();

bool inRange(int value, int lowest, int highest) {
  return value >= lowest && value <= highest;
}

}  // namespace

bool ScreenChanges::any() const {
  return clearedWholeScreen || beeps > 0 ||
         std::any_of(rows.begin(), rows.end(),
                     [](const ColumnSpan& span) { return !span.empty(); });
}

// Foreground 20 on background 1 gives 80h + 10h + 04h = 94h; background 9 gives the same byte.
std::uint8_t attributeOf(int foreground, int background) {
  int blink = foreground >= 16 ? 0x80 : 0;
  return static_cast<std::uint8_t>(blink | ((background % 8) << 4) | (foreground % 16));
}

void ScreenModel::clearScreen() {
  clearRows(1, kScreenRows);
  changes_.clearedWholeScreen = true;
  cursor_ = {1, 1};
}

void ScreenModel::setColour(int foreground, int background) {
  if (!inRange(foreground, 0, 31) || !inRange(background, 0, 15)) {
    raiseFailure(FailureCode::illegalFunctionCall);
  }
  foreground_ = foreground;
  background_ = background;
  attribute_ = attributeOf(foreground, background);
}

void ScreenModel::locate(int row, int column) {
  // Values outside 0 to 255 and positions off the screen give the same code.
  if (!inRange(row, 1, kScreenRows) || !inRange(column, 1, kScreenColumns)) {
    raiseFailure(FailureCode::illegalFunctionCall);
  }
  cursor_ = {row, column};
}

void ScreenModel::writeLine(std::string_view text) {
  std::size_t room = static_cast<std::size_t>(kScreenColumns + 1 - cursor_.column);
  // The size counts control bytes too, so a text may move to a fresh row although its visible
  // characters would fit.
  if (cursor_.column != 1 && (text.size() > room || text.size() >= kLongText)) endLine();
  if (fitsInOneGo(text)) {
    writeInOneGo(text);
  } else {
    for (char byte : text)
      writeByte(static_cast<std::uint8_t>(byte));
  }
  // A text that just filled column 80 left the cursor at column 81, not on the next row, so this
  // moves down one row and not two.
  endLine();
}

void ScreenModel::placeCursor(CursorPosition position) {
  cursor_ = {std::clamp(position.row, 1, kScreenRows),
             std::clamp(position.column, 1, kScreenColumns)};
}

const Cell& ScreenModel::cell(int row, int column) const {
  return cells_.at(static_cast<std::size_t>((row - 1) * kScreenColumns + (column - 1)));
}

// Unlike cell(), this does not check the index; callers keep row and column on the screen.
Cell& ScreenModel::cellAt(int row, int column) {
  return cells_[static_cast<std::size_t>((row - 1) * kScreenColumns + (column - 1))];
}

void ScreenModel::touch(int row, int firstColumn, int lastColumn) {
  // Rows index the array directly, leaving entry 0 empty. A span only widens: touching columns 5
  // and 70 records 5 to 70, with the untouched cells between.
  ColumnSpan& span = changes_.rows[static_cast<std::size_t>(row)];
  span.first = std::min(span.first, firstColumn);
  span.last = std::max(span.last, lastColumn);
}

void ScreenModel::clearRows(int firstRow, int lastRow) {
  Cell blank{' ', attribute_};
  for (int row = firstRow; row <= lastRow; ++row) {
    std::fill_n(&cellAt(row, 1), kScreenColumns, blank);
    touch(row, 1, kScreenColumns);
  }
}

void ScreenModel::endLine() {
  // Row 25 counts here too: a line ended there scrolls rows 1 to 24 and goes on at row 24, while
  // row 25 keeps its cells.
  if (cursor_.row >= kScrollingRows) {
    scrollUp();
    cursor_.row = kScrollingRows;
  } else {
    ++cursor_.row;
  }
  cursor_.column = 1;
}

void ScreenModel::scrollUp() {
  // The ranges overlap, but the target lies before the source, so copying forwards is right. The
  // end is the first cell of row 25, which is not copied.
  std::copy(&cellAt(2, 1), &cellAt(kScrollingRows + 1, 1), &cellAt(1, 1));
  clearRows(kScrollingRows, kScrollingRows);
  for (int row = 1; row < kScrollingRows; ++row)
    touch(row, 1, kScreenColumns);
}

bool ScreenModel::fitsInOneGo(std::string_view text) const {
  if (text.size() > static_cast<std::size_t>(kScreenColumns + 1 - cursor_.column)) return false;
  return std::none_of(text.begin(), text.end(),
                      [](char byte) { return kIsControlByte[static_cast<std::uint8_t>(byte)]; });
}

void ScreenModel::writeInOneGo(std::string_view text) {
  // Without this, touch() would get a last column that lies before the first.
  if (text.empty()) return;
  Cell* next = &cellAt(cursor_.row, cursor_.column);
  for (char byte : text)
    *next++ = Cell{static_cast<std::uint8_t>(byte), attribute_};
  // Five bytes at column 76 end at column 80 and leave the cursor at 81.
  int lastColumn = cursor_.column + static_cast<int>(text.size()) - 1;
  touch(cursor_.row, cursor_.column, lastColumn);
  cursor_.column = lastColumn + 1;
}

void ScreenModel::writeByte(std::uint8_t byte) {
  switch (byte) {
    case kBeep:
      ++changes_.beeps;
      break;
    case kTab:
      writeTab();
      break;
    // Each of the two ends a line by itself, so a CR LF pair in the text ends two.
    case kLineFeed:
    case kCarriageReturn:
      endLine();
      break;
    case kHome:
      cursor_ = {1, 1};
      break;
    // Row 25 keeps its cells here, unlike in clearScreen().
    case kFormFeed:
      clearRows(1, kScrollingRows);
      cursor_ = {1, 1};
      break;
    case kCursorRight:
      moveCursor(0, 1);
      break;
    case kCursorLeft:
      moveCursor(0, -1);
      break;
    case kCursorUp:
      moveCursor(-1, 0);
      break;
    case kCursorDown:
      moveCursor(1, 0);
      break;
    default:
      putCharacter(byte);
  }
}

void ScreenModel::putCharacter(std::uint8_t byte) {
  // The wrap waits until another character comes, so filling row 24 up to column 80 does not
  // scroll by itself.
  if (cursor_.column > kScreenColumns) endLine();
  cellAt(cursor_.row, cursor_.column) = Cell{byte, attribute_};
  touch(cursor_.row, cursor_.column, cursor_.column);
  ++cursor_.column;
}

void ScreenModel::writeTab() {
  // At least one blank is written, up to the next of columns 1, 9, 17 and so on: a tab at column 9
  // ends at 17, one at column 80 ends at 81.
  do {
    putCharacter(' ');
  } while ((cursor_.column - 1) % 8 != 0);
}

// The cursor keys wrap between rows but never leave the scrolling rows for
// another row, and never scroll; a move that would is not made.
void ScreenModel::moveCursor(int rowStep, int columnStep) {
  CursorPosition target{cursor_.row + rowStep, std::min(cursor_.column, kScreenColumns + 1)};
  target.column += columnStep;
  if (target.column > kScreenColumns) target = {target.row + 1, 1};
  if (target.column < 1) target = {target.row - 1, kScreenColumns};
  // Only a change of row is checked, so the cursor can still move sideways within row 25. A step
  // right from row 24, column 80 would reach row 25 and is dropped.
  if (target.row != cursor_.row && !inRange(target.row, 1, kScrollingRows)) return;
  cursor_ = target;
}

}  // namespace kordu::runtime
