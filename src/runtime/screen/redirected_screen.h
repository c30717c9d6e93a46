// The screen as its lines, for a standard output that is no terminal or a
// terminal that cannot show the screen: each printed line goes to standard
// output as its text and CR LF (redirected_output.h), and nothing else the
// screen does is shown. The lines not yet written are the exit guard's to
// write when the program is ended.
#pragma once

#include <initializer_list>
#include <string_view>

#include "runtime/screen/redirected_output.h"
#include "runtime/screen/screen_output.h"

namespace kordu::runtime {

class RedirectedScreen final : public ScreenOutput {
 public:
  RedirectedScreen();
  RedirectedScreen(const RedirectedScreen&) = delete;
  RedirectedScreen& operator=(const RedirectedScreen&) = delete;

  void start(const ScreenModel& model) override;
  void leave() override;
  void cleared(ScreenModel& model) override;
  void cursorPlaced(const ScreenModel&) override {}
  void printLine(ScreenModel& model, std::initializer_list<std::string_view> texts) override;
  void writeReport(const ScreenModel& model, std::string_view bytes) override;
  bool drawsOnTheTerminal() const override { return false; }
  void beforeChildProcess(const ScreenModel& model) override;
  void afterChildProcess(const ScreenModel&) override {}

 private:
  RedirectedOutput lines_;
};

}  // namespace kordu::runtime
