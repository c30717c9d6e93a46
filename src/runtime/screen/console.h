// The 80 by 25 colour text screen as the modes use it.
//
// The screen is a model of cells (screen_model.h) that the console keeps and
// shows through its output (screen_output.h): drawn on a terminal that can
// show it, otherwise every screen line written to standard output as its
// text and CR LF (console_output.h chooses). A test hands the console an
// output that records what a whole mode shows, in its own process.
#pragma once

#include <initializer_list>
#include <string_view>

#include "runtime/screen/screen_model.h"
#include "runtime/screen/screen_output.h"

namespace kordu::runtime {

// The PC's text colours that the program uses.
namespace colour {
inline constexpr int black = 0;
inline constexpr int blue = 1;
inline constexpr int lightGrey = 7;
inline constexpr int lightGreen = 10;
inline constexpr int lightRed = 12;
inline constexpr int yellow = 14;
}  // namespace colour

// The screen of one run. The exit guard (terminal_guard.h, armed where the
// program starts: exit_guard.h) reaches what the output has not written yet
// from the console's making until it is destroyed, which takes the way out
// itself.
class Console {
 public:
  // Shown through `output`, which outlives the console.
  explicit Console(ScreenOutput& output);
  ~Console();
  Console(const Console&) = delete;
  Console& operator=(const Console&) = delete;

  // Clears all 25 rows in the current attribute; cursor to row 1, column 1.
  void clearScreen();

  // Foreground 0 to 31 (16 and up blink), background 0 to 15; 5 otherwise.
  void setColour(int foreground, int background);

  // Row 1 to 25, column 1 to 80; 5 otherwise.
  void locate(int row, int column);

  // Writes `text` at the cursor and ends the line.
  void printLine(std::string_view text);

  // Writes the texts one after the other as one line, as printLine() of
  // their joinTexts() would, without building a text each time; 5 when the
  // line would be longer than 32767 bytes, and nothing is shown then.
  void printLine(std::initializer_list<std::string_view> texts);

  // Writes the unhandled-failure report (and the key prompt) to standard
  // output, starting at the screen's cursor.
  void writeReport(std::string_view bytes);

  // Whether standard input and standard output are both the terminal, and
  // it shows the screen.
  bool standardStreamsAreConsole() const;

  // Discards type-ahead and waits for one keystroke, which is not echoed.
  void awaitKeystroke();

  // The cells as the screen would show them.
  const ScreenModel& cells() const { return model_; }

  // Around a child process that shares the terminal: before it, the cursor
  // is shown where the screen's cursor stands; after it, the screen's cursor
  // is taken from where the child left it, asked of the terminal when an
  // operation first needs it.
  void beforeChildProcess();
  void afterChildProcess();

 private:
  ScreenModel model_;
  ScreenOutput& output_;
};

}  // namespace kordu::runtime
