// The screen drawn on the terminal that standard output is, with ANSI/VT
// sequences (terminal_renderer.h), for a terminal whose TERM can show it.
//
// The terminal cursor stays hidden while the screen is drawn; the exit guard
// always holds the bytes that leave the terminal as the screen's last state
// (the cursor where the screen's cursor stands, colours reset, the cursor
// shown). Until the screen is cleared or its cursor placed, the screen's
// cursor starts where the terminal's is, asked of the terminal when a line
// first needs it; after a child process, where the child left it.
#pragma once

#include <initializer_list>
#include <string_view>

#include "runtime/base/text.h"
#include "runtime/screen/screen_output.h"
#include "runtime/screen/terminal_renderer.h"

namespace kordu::runtime {

class TerminalScreen final : public ScreenOutput {
 public:
  // Draws in the screen's colours, or in the terminal's own with
  // ScreenColours::none.
  explicit TerminalScreen(ScreenColours colours);
  TerminalScreen(const TerminalScreen&) = delete;
  TerminalScreen& operator=(const TerminalScreen&) = delete;

  void start(const ScreenModel& model) override;
  void leave() override;
  void cleared(ScreenModel& model) override;
  void cursorPlaced(const ScreenModel& model) override;
  void printLine(ScreenModel& model, std::initializer_list<std::string_view> texts) override;
  void writeReport(const ScreenModel& model, std::string_view bytes) override;
  bool drawsOnTheTerminal() const override { return true; }
  void beforeChildProcess(const ScreenModel& model) override;
  void afterChildProcess(const ScreenModel& model) override;

 private:
  void knowCursor(ScreenModel& model);
  void present(ScreenModel& model);
  void noteLeavingSequence(const ScreenModel& model);

  TerminalRenderer renderer_;
  bool cursorKnown_ = false;
  Text line_;  // the line printLine() joined last, its buffer kept
};

}  // namespace kordu::runtime
