// A program run in a real terminal for end-to-end tests: a private tmux
// server with one detached 80 by 25 session, whose screen, cursor and
// terminal modes the test reads while the program runs and after it ended.
//
// The command line runs in a shell that stays in the pane once the command
// line has finished (it records the exit status, then sleeps), so that the
// final screen and the cursor stay exactly as the program left them: a pane
// whose process has died reports its cursor hidden and gets tmux's own
// "Pane is dead" line. The shell catches SIGINT, so that a Ctrl-C ends only
// the program; the programs it starts get the default action back. TERM is
// tmux's own; NO_COLOR is unset unless the command line sets it.
#pragma once

#include <sys/types.h>
#include <termios.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kordu::testing {

// One cell of the pane as tmux reports it. Colours are SGR codes (30-37,
// 90-97 foreground; 40-47, 100-107 background), -1 for the default colour.
struct TerminalCell {
  std::string glyph = " ";
  int foreground = -1;
  int background = -1;
  bool blink = false;
};

// Row 1 to 25 and column 1 to 80 of the terminal cursor, and whether it shows.
struct TerminalCursor {
  int row = 0;
  int column = 0;
  bool visible = false;

  bool operator==(const TerminalCursor&) const = default;
};
std::ostream& operator<<(std::ostream& out, const TerminalCursor& cursor);

// How long a wait for the program may take before the test gives up on it.
inline constexpr std::chrono::milliseconds kTerminalWait{15000};

// Polls `done` until it holds or `limit` has passed; whether it held.
bool waitUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = kTerminalWait);

class TmuxSession {
 public:
  // The tmux executable on PATH; nullopt when tmux is not installed.
  static std::optional<std::filesystem::path> tmuxProgram();

  // Starts the server, on a socket of its own, and the session running
  // `commandLine` (shell syntax) in `folder`. Throws when tmux cannot start
  // it.
  TmuxSession(const std::filesystem::path& folder, const std::string& commandLine);
  // Kills the server, which ends whatever still runs in the pane.
  ~TmuxSession();
  TmuxSession(const TmuxSession&) = delete;
  TmuxSession& operator=(const TmuxSession&) = delete;

  // Waits until the command line has finished and the pane shows all that
  // it wrote; its exit status (128 + n for a program ended by signal n), or
  // nullopt when that has not happened at `limit`.
  std::optional<int> waitForEnd(std::chrono::milliseconds limit = kTerminalWait);
  // Whether the command line has finished.
  bool ended() const;
  // Waits until `text` shows on the screen; false at `limit`.
  bool waitForText(std::string_view text, std::chrono::milliseconds limit = kTerminalWait);

  // Sends tmux key names ("x", "Enter", "C-c") as typed keys.
  void sendKeys(const std::vector<std::string>& keys);
  // Sends `text` literally, as typed characters.
  void sendText(std::string_view text);

  // The 25 rows as text, without trailing blanks.
  std::vector<std::string> rows();
  // The 25 by 80 cells with their colours, indexed [row - 1][column - 1].
  std::vector<std::vector<TerminalCell>> cells();
  TerminalCursor cursor();

  // The terminal modes of the pane's terminal now.
  termios terminalModes();
  // Bytes typed into the pane's terminal that nobody has read yet.
  int unreadInputBytes();

  // The process below the pane's shell whose command name is `name` (under
  // the emulator: that runs the program `name`); nullopt when there is none.
  std::optional<pid_t> findProcess(std::string_view name);

 private:
  std::string tmux(const std::vector<std::string>& arguments);
  std::string display(std::string_view format);

  std::filesystem::path tmux_;
  std::string socket_;
  std::filesystem::path stateFolder_;
  std::filesystem::path statusFile_;
  std::filesystem::path paneTty_;
  pid_t panePid_ = -1;
};

// `text` quoted for the shell, so that it stands as one word.
std::string shellQuoted(std::string_view text);

// The SGR-coloured lines of `capture-pane -e -N` as 25 by 80 cells.
std::vector<std::vector<TerminalCell>> parseColouredCapture(std::string_view capture);

// Whether process `pid` exists and sleeps (blocked in a system call).
bool processSleeps(pid_t pid);

}  // namespace kordu::testing
