// Where the screen of a run goes and how it is shown, chosen once where the
// run starts, which makes the screen output that the choice names: from
// whether standard output is a terminal, and from what the environment says
// of that terminal.
//
// A terminal whose TERM is unset, empty or "dumb" (an editor's shell
// buffer, some job consoles) cannot place the cursor or show colours, so it
// gets the screen's lines exactly as a pipe does. NO_COLOR set to a value
// that is not empty, the common convention for colour output, draws the
// screen without colours.
#pragma once

#include "runtime/screen/terminal_renderer.h"

namespace kordu::runtime {

// What the run's screen is: drawn on the terminal (terminal_screen.h), or
// its lines written as text (redirected_screen.h).
struct ConsoleChoice {
  bool drawn = false;
  ScreenColours colours = ScreenColours::shown;  // what a terminal draws
};

// The choice for a standard output that is a terminal or not, and the
// values of TERM and NO_COLOR (null when they are unset).
ConsoleChoice chooseConsoleOutput(bool outputIsTerminal, const char* term, const char* noColour);

// The choice for this process, from its standard output and environment
// now; the run asks once, where it starts.
ConsoleChoice consoleChoiceOfProcess();

}  // namespace kordu::runtime
