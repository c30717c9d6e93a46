#include "runtime/screen/terminal_screen.h"

#include <optional>

#include "runtime/screen/keyboard.h"
#include "runtime/screen/terminal_guard.h"

namespace kordu::runtime {
namespace {

// How long a terminal may take to say where its cursor is.
constexpr int kCursorQueryTimeoutMs = 250;

}  // namespace

TerminalScreen::TerminalScreen(ScreenColours colours) : renderer_(writeToStandardOutput, colours) {}

void TerminalScreen::start(const ScreenModel& model) {
  writeToStandardOutput(TerminalRenderer::kHideCursor);
  noteLeavingSequence(model);
}

void TerminalScreen::leave() {
  leaveTerminal();
}

void TerminalScreen::knowCursor(ScreenModel& model) {
  if (cursorKnown_) return;
  cursorKnown_ = true;
  if (std::optional<CursorPosition> position = askCursorPosition(kCursorQueryTimeoutMs)) {
    model.placeCursor(*position);
  }
}

void TerminalScreen::present(ScreenModel& model) {
  renderer_.present(model);
  noteLeavingSequence(model);
}

void TerminalScreen::noteLeavingSequence(const ScreenModel& model) {
  setLeavingSequence(renderer_.leavingSequence(model));
}

void TerminalScreen::cleared(ScreenModel& model) {
  cursorKnown_ = true;
  present(model);
}

void TerminalScreen::cursorPlaced(const ScreenModel& model) {
  cursorKnown_ = true;
  noteLeavingSequence(model);
}

void TerminalScreen::printLine(ScreenModel& model, std::initializer_list<std::string_view> texts) {
  knowCursor(model);
  line_.clear();
  for (std::string_view text : texts)
    line_.append(text);
  model.writeLine(line_);
  present(model);
}

void TerminalScreen::writeReport(const ScreenModel& model, std::string_view bytes) {
  renderer_.writeThrough(model, bytes);
  noteLeavingSequence(model);
}

void TerminalScreen::beforeChildProcess(const ScreenModel& model) {
  renderer_.handOver(model);
  noteLeavingSequence(model);
}

void TerminalScreen::afterChildProcess(const ScreenModel& model) {
  renderer_.takeBack();
  // Where the other program left the cursor is asked only when a line needs
  // it: a screen clearing or a cursor move makes the question moot, and a
  // terminal that never answers would hold up every run.
  cursorKnown_ = false;
  noteLeavingSequence(model);
}

}  // namespace kordu::runtime
