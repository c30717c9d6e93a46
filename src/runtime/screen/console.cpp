#include "runtime/screen/console.h"

#include <unistd.h>

#include "runtime/screen/keyboard.h"
#include "runtime/screen/terminal_guard.h"

namespace kordu::runtime {
namespace {

// How long a terminal may take to say where its cursor is.
constexpr int kCursorQueryTimeoutMs = 250;

}  // namespace

Console::Console(ConsoleChoice choice) : output_(choice.output) {
  if (output_ == ConsoleOutput::terminal) {
    renderer_.emplace(writeToStandardOutput, choice.colours);
    writeToStandardOutput(TerminalRenderer::kHideCursor);
    noteLeavingSequence();
  } else if (output_ == ConsoleOutput::redirected) {
    lines_.emplace(writeToStandardOutput);
    setPendingOutput(lines_->pendingData(), &lines_->pendingSize());
  }
}

// The way out is taken here rather than after main returns: the guard
// reaches into this console's buffer.
Console::~Console() {
  if (output_ != ConsoleOutput::recorded) leaveTerminal();
}

void Console::knowCursor() {
  if (cursorKnown_) return;
  cursorKnown_ = true;
  if (std::optional<CursorPosition> position = askCursorPosition(kCursorQueryTimeoutMs)) {
    model_.placeCursor(*position);
  }
}

void Console::noteLeavingSequence() {
  if (output_ == ConsoleOutput::terminal) setLeavingSequence(renderer_->leavingSequence(model_));
}

void Console::present() {
  if (output_ != ConsoleOutput::terminal) {
    model_.forgetChanges();
    return;
  }
  renderer_->present(model_);
  noteLeavingSequence();
}

void Console::clearScreen() {
  model_.clearScreen();
  cursorKnown_ = true;
  present();
}

void Console::setColour(int foreground, int background) {
  model_.setColour(foreground, background);
}

void Console::locate(int row, int column) {
  model_.locate(row, column);
  cursorKnown_ = true;
  noteLeavingSequence();
}

void Console::printLine(std::string_view text) {
  if (output_ == ConsoleOutput::redirected) {
    lines_->addLine(text);
    return;
  }
  if (output_ == ConsoleOutput::terminal) knowCursor();
  if (output_ == ConsoleOutput::recorded) recordedLines_.emplace_back(text);
  model_.writeLine(text);
  present();
}

void Console::printLine(std::initializer_list<std::string_view> texts) {
  if (output_ != ConsoleOutput::redirected) {
    joinTextsInto(joined_, texts);
    printLine(joined_);
    return;
  }
  std::size_t length = 0;
  for (std::string_view text : texts)
    length += text.size();
  requireTextLength(length);
  lines_->addLine(texts);
}

void Console::writeReport(std::string_view bytes) {
  if (output_ == ConsoleOutput::terminal) {
    renderer_->writeThrough(model_, bytes);
    noteLeavingSequence();
  } else if (output_ == ConsoleOutput::redirected) {
    lines_->flush();
    writeToStandardOutput(bytes);
  } else {
    recordedReport_ += bytes;
  }
}

bool Console::standardStreamsAreConsole() const {
  return output_ == ConsoleOutput::terminal && ::isatty(STDIN_FILENO) && ::isatty(STDOUT_FILENO);
}

void Console::awaitKeystroke() {
  waitForKeystroke(STDIN_FILENO);
}

void Console::beforeChildProcess() {
  if (output_ == ConsoleOutput::terminal) {
    renderer_->handOver(model_);
    noteLeavingSequence();
  } else if (output_ == ConsoleOutput::redirected) {
    lines_->flush();
  }
}

void Console::afterChildProcess() {
  if (output_ != ConsoleOutput::terminal) return;
  renderer_->takeBack();
  // Where the other program left the cursor is asked only when a line needs
  // it: a screen clearing or a cursor move makes the question moot, and a
  // terminal that never answers would hold up every run.
  cursorKnown_ = false;
  noteLeavingSequence();
}

}  // namespace kordu::runtime
