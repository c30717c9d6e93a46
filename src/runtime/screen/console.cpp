#include "runtime/screen/console.h"

#include <unistd.h>

#include <optional>

#include "runtime/screen/keyboard.h"
#include "runtime/screen/redirected_output.h"
#include "runtime/screen/terminal_guard.h"
#include "runtime/screen/terminal_renderer.h"

namespace kordu::runtime {
namespace {

// How long a terminal may take to say where its cursor is.
constexpr int kCursorQueryTimeoutMs = 250;

enum class Output { terminal, redirected, none };

void writeToStandardOutput(std::string_view bytes) {
  writeFully(STDOUT_FILENO, bytes);
}

// The screen of the run and where it goes. Set up on first use from what
// standard output is; never destroyed, since the exit guard reaches into it
// until the process is gone.
struct Console {
  Console();

  // The model's cursor starts where the terminal's is; it is asked for only
  // when an operation needs it before the screen was cleared or located.
  void knowCursor();
  void present();

  ScreenModel model;
  Output output = Output::none;
  std::optional<TerminalRenderer> renderer;
  std::optional<RedirectedOutput> lines;
  bool cursorKnown = false;
};

Console::Console() {
  if (::isatty(STDOUT_FILENO)) {
    output = Output::terminal;
    renderer.emplace(writeToStandardOutput);
    writeToStandardOutput(TerminalRenderer::kHideCursor);
    setLeavingSequence(renderer->leavingSequence(model));
  } else {
    output = Output::redirected;
    lines.emplace(writeToStandardOutput);
    setPendingOutput(lines->pendingData(), &lines->pendingSize());
  }
  installExitGuard();
}

void Console::knowCursor() {
  if (cursorKnown) return;
  cursorKnown = true;
  if (std::optional<CursorPosition> position = askCursorPosition(kCursorQueryTimeoutMs)) {
    model.placeCursor(*position);
  }
}

void Console::present() {
  if (output != Output::terminal) {
    model.forgetChanges();
    return;
  }
  renderer->present(model);
  setLeavingSequence(renderer->leavingSequence(model));
}

Console& console() {
  static Console* instance = new Console();
  return *instance;
}

}  // namespace

void clearScreen() {
  Console& screen = console();
  screen.model.clearScreen();
  screen.cursorKnown = true;
  screen.present();
}

void setColour(int foreground, int background) {
  console().model.setColour(foreground, background);
}

void locate(int row, int column) {
  Console& screen = console();
  screen.model.locate(row, column);
  screen.cursorKnown = true;
  if (screen.output == Output::terminal) {
    setLeavingSequence(screen.renderer->leavingSequence(screen.model));
  }
}

void printLine(std::string_view text) {
  Console& screen = console();
  if (screen.output == Output::redirected) {
    screen.lines->printLine(text);
    return;
  }
  if (screen.output == Output::terminal) screen.knowCursor();
  screen.model.printLine(text);
  screen.present();
}

void writeReport(std::string_view bytes) {
  Console& screen = console();
  if (screen.output == Output::terminal) {
    screen.renderer->writeThrough(screen.model, bytes);
    setLeavingSequence(screen.renderer->leavingSequence(screen.model));
  } else if (screen.output == Output::redirected) {
    screen.lines->flush();
    writeToStandardOutput(bytes);
  }
}

bool standardStreamsAreConsole() {
  return ::isatty(STDIN_FILENO) && ::isatty(STDOUT_FILENO);
}

void awaitKeystroke() {
  waitForKeystroke(STDIN_FILENO);
}

void beforeChildProcess() {
  Console& screen = console();
  if (screen.output == Output::terminal) {
    screen.renderer->handOver(screen.model);
    setLeavingSequence(screen.renderer->leavingSequence(screen.model));
  } else if (screen.output == Output::redirected) {
    screen.lines->flush();
  }
}

void afterChildProcess() {
  Console& screen = console();
  if (screen.output != Output::terminal) return;
  screen.renderer->takeBack();
  // Where the other program left the cursor is asked only when a line needs
  // it: a screen clearing or a cursor move makes the question moot, and a
  // terminal that never answers would hold up every run.
  screen.cursorKnown = false;
  setLeavingSequence(screen.renderer->leavingSequence(screen.model));
}

const ScreenModel& screenModel() {
  return console().model;
}

void useScreenWithoutOutput() {
  Console& screen = console();
  if (screen.lines) screen.lines->flush();
  screen.output = Output::none;
  screen.model = ScreenModel{};
  screen.cursorKnown = true;
}

}  // namespace kordu::runtime
