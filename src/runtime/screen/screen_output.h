// Where the screen of a run goes.
//
// The Console (console.h) keeps the screen's cells and hands every operation
// to one output, which shows the screen its own way: drawn on the terminal
// (terminal_screen.h) or written to standard output as its lines
// (redirected_screen.h). The run picks one where it starts
// (console_output.h); a test hands the console an output that records.
#pragma once

#include <initializer_list>
#include <string_view>

#include "runtime/screen/screen_model.h"

namespace kordu::runtime {

class ScreenOutput {
 public:
  virtual ~ScreenOutput() = default;

  // The console of `model` begins: from now until leave(), the exit guard
  // (terminal_guard.h) writes what this output has not written yet when the
  // program is ended.
  virtual void start(const ScreenModel& model) = 0;

  // The console ends: the way out is taken (the lines not yet written, the
  // terminal put right). Nothing is shown after it.
  virtual void leave() = 0;

  // The model has just cleared all its cells and placed its cursor at
  // row 1, column 1.
  virtual void cleared(ScreenModel& model) = 0;

  // The model has just placed its cursor.
  virtual void cursorPlaced(const ScreenModel& model) = 0;

  // Prints `texts`, joined, as one line at the model's cursor. The console
  // has checked the length of a joined line.
  virtual void printLine(ScreenModel& model, std::initializer_list<std::string_view> texts) = 0;

  // Writes the unhandled-failure report's bytes (and the key prompt) as
  // they stand, after what the screen shows.
  virtual void writeReport(const ScreenModel& model, std::string_view bytes) = 0;

  // Whether the screen is drawn on the terminal that standard output is.
  virtual bool drawsOnTheTerminal() const = 0;

  // Around a child process that shares standard output: before it,
  // everything shown so far is out and the terminal is the child's; after
  // it, the screen goes on from where the child left it.
  virtual void beforeChildProcess(const ScreenModel& model) = 0;
  virtual void afterChildProcess(const ScreenModel& model) = 0;
};

}  // namespace kordu::runtime
