// End-to-end tests of kordu in a real terminal: a run folder as NetmailTest
// makes it, kordu started there in a tmux pane, and checks of what the pane
// shows. Tests skip when tmux is not installed.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "support/netmail_fixture.h"
#include "support/tmux_session.h"

namespace kordu::testing {

// SGR codes of the PC colours that kordu uses.
namespace sgr {
inline constexpr int defaultColour = -1;
inline constexpr int lightGrey = 37;
inline constexpr int lightGreen = 92;
inline constexpr int lightRed = 91;
inline constexpr int yellow = 93;
inline constexpr int blackBackground = 40;
inline constexpr int blueBackground = 44;
}  // namespace sgr

// What a test's shell prints once kordu has ended, to show that it went on.
// No blank at its end: the captured rows lose their trailing blanks.
inline const std::string kShellPrompt = "typed>";

class TerminalTest : public NetmailTest {
 protected:
  void SetUp() override;

  // Starts `commandLine` (shell syntax) in the run folder in a terminal.
  TmuxSession& start(const std::string& commandLine);

  // The shell words that run the built kordu with `arguments`.
  static std::string kordu(const std::string& arguments = "");

  std::unique_ptr<TmuxSession> terminal;
};

// Expects row `row` of `screen` to begin with `text`, every character of it
// drawn in `foreground` on `background`.
void expectColouredText(const std::vector<std::vector<TerminalCell>>& screen, int row,
                        const std::string& text, int foreground, int background);

// The text of `cells` from column `first` to `last`, glyph after glyph.
std::string textOf(const std::vector<TerminalCell>& cells, int first, int last);

}  // namespace kordu::testing
