/*
 * Changes the cell model first and then tells the output, so that the output always reads a model
 * that is up to date. A printed line goes the other way: the output gets the model along with the
 * texts and handles both. The constructor starts the output and the destructor makes it leave, so
 * all operations fall between the two.
 */
#include "runtime/screen/console.h"

#include <unistd.h>

#include "runtime/base/text.h"
#include "runtime/screen/keyboard.h"

namespace kordu::runtime {

Console::Console(ScreenOutput& output) : output_(output) {
  output_.start(model_);
}

// The way out is taken here rather than after main returns: the guard
// reaches into the output's buffer, which goes soon after the console.
Console::~Console() {
  output_.leave();
}

void Console::clearScreen() {
  model_.clearScreen();
  output_.cleared(model_);
}

void Console::setColour(int foreground, int background) {
  model_.setColour(foreground, background);
}

void Console::locate(int row, int column) {
  model_.locate(row, column);
  output_.cursorPlaced(model_);
}

void Console::printLine(std::string_view text) {
  output_.printLine(model_, {text});
}

void Console::printLine(std::initializer_list<std::string_view> texts) {
  std::size_t length = 0;
  for (std::string_view text : texts)
    length += text.size();
  // Checked on the summed length before the output is called, so a refused line changes neither
  // model nor screen.
  requireTextLength(length);
  output_.printLine(model_, texts);
}

void Console::writeReport(std::string_view bytes) {
  output_.writeReport(model_, bytes);
}

bool Console::standardStreamsAreConsole() const {
  return output_.drawsOnTheTerminal() && ::isatty(STDIN_FILENO) && ::isatty(STDOUT_FILENO);
}

void Console::awaitKeystroke() {
  waitForKeystroke(STDIN_FILENO);
}

void Console::beforeChildProcess() {
  output_.beforeChildProcess(model_);
}

void Console::afterChildProcess() {
  output_.afterChildProcess(model_);
}

}  // namespace kordu::runtime
