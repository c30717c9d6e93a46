#include <gtest/gtest.h>

#include "runtime/screen/console_output.h"

namespace kordu::runtime {
namespace {

// The screen is drawn only on a terminal that names itself something other
// than "dumb"; NO_COLOR takes the colours away when it holds anything.
TEST(ConsoleOutputChoice, TerminalTermAndNoColourChooseTheOutput) {
  struct Case {
    const char* what;
    bool outputIsTerminal;
    const char* term;
    const char* noColour;
    ConsoleChoice expected;
  };
  constexpr bool terminal = true;     // drawn on the terminal
  constexpr bool redirected = false;  // the screen's lines as text
  constexpr auto shown = ScreenColours::shown;
  constexpr auto none = ScreenColours::none;
  const Case cases[] = {
      {"a terminal", true, "xterm-256color", nullptr, {terminal, shown}},
      {"tmux's terminal", true, "tmux-256color", nullptr, {terminal, shown}},
      {"TERM unset", true, nullptr, nullptr, {redirected, shown}},
      {"TERM empty", true, "", nullptr, {redirected, shown}},
      {"TERM dumb", true, "dumb", nullptr, {redirected, shown}},
      {"TERM only begins with dumb", true, "dumb-emacs", nullptr, {terminal, shown}},
      {"TERM in capitals", true, "DUMB", nullptr, {terminal, shown}},
      {"NO_COLOR 1", true, "xterm", "1", {terminal, none}},
      {"NO_COLOR 0 is set too", true, "xterm", "0", {terminal, none}},
      {"NO_COLOR empty", true, "xterm", "", {terminal, shown}},
      {"NO_COLOR on a dumb terminal", true, "dumb", "1", {redirected, none}},
      {"a pipe", false, "xterm", nullptr, {redirected, shown}},
      {"a pipe and NO_COLOR", false, "xterm", "1", {redirected, none}},
      {"a pipe without TERM", false, nullptr, nullptr, {redirected, shown}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ConsoleChoice chosen = chooseConsoleOutput(c.outputIsTerminal, c.term, c.noColour);
    EXPECT_EQ(chosen.drawn, c.expected.drawn);
    EXPECT_EQ(chosen.colours, c.expected.colours);
  }
}

}  // namespace
}  // namespace kordu::runtime
