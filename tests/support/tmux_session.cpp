/*
 * Runs a shell command line in a detached tmux pane of fixed size and reads back its text,
 * colours, cursor, terminal modes, processes and exit status. The constructor starts a tmux server
 * on a socket in a state folder of its own, and later commands reach that server through tmux().
 * Keys go in through send-keys; the screen comes back through capture-pane, as plain rows or as
 * cells that parseColouredCapture() builds. Because the pane changes on its own time, the wait
 * functions poll. The pane's shell leaves a status file and a pane title behind, and waitForEnd()
 * needs both before it takes the screen as final.
 */
#include "support/tmux_session.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cstdlib>
#include <map>
#include <ostream>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "support/emulation.h"
#include "support/files.h"
#include "support/run_program.h"

namespace kordu::testing {
namespace {

constexpr auto kPollInterval = std::chrono::milliseconds(10);
// The size the pane is created with, and the shape that rows() and parseColouredCapture() bring
// their results to; the two uses must agree.
constexpr int kRows = 25;
constexpr int kColumns = 80;

std::filesystem::path makeStateFolder() {
  // mkdtemp() writes the chosen name over the X's in place, so the string must be modifiable, and
  // afterwards it holds the real path.
  std::string pattern = (std::filesystem::temp_directory_path() / "kordu-tmux-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  return pattern;
}

// Set as the pane's title once the command line has finished. The title
// travels in the terminal's output behind everything the command line wrote,
// so tmux shows it only after it has drawn all of that; it changes neither
// the screen nor the cursor.
constexpr std::string_view kEndedTitle = "kordu-test-command-line-ended";

// The command line, then the title, then the exit status written where the
// test finds it whole, then a shell that keeps the pane and its screen alive.
// The command line starts without NO_COLOR, whatever the tests run in: one
// that wants it sets it.
std::string paneScript(const std::string& commandLine, const std::filesystem::path& status) {
  // The status goes to a second name in the same folder and is then renamed, so ended() cannot see
  // the file before the number in it is complete.
  std::string part = shellQuoted(status.string() + ".part");
  // A trap that runs ":" keeps this shell alive through Ctrl-C and Ctrl-\, so it still records the
  // status. Programs it starts get the default action back; an empty trap would make them ignore
  // the signals as well.
  return "trap : INT QUIT\nulimit -c 0\nunset NO_COLOR\n" + commandLine +
         "\nstatus=$?\nprintf '\\033]2;%s\\033\\\\' " + std::string(kEndedTitle) +
         "\necho $status > " + part + " && mv " + part + " " + shellQuoted(status.string()) +
         "\nexec sleep 2147483647\n";
}

// The fields of /proc/PID/stat after the command name: state, parent, ...
std::optional<std::pair<std::string, std::string>> nameAndFields(pid_t pid) {
  std::string stat;
  try {
    // A process can end between being listed and being read; its missing file then counts as no
    // process instead of failing the test.
    stat = readFile("/proc/" + std::to_string(pid) + "/stat");
  } catch (const std::runtime_error&) {
    return std::nullopt;
  }
  // The name may itself hold blanks and brackets, so it runs from the first "(" to the last ")":
  // "12 (a) b) S 1" gives the name "a) b" and the fields "S 1".
  std::size_t open = stat.find('('), close = stat.rfind(')');
  if (open == std::string::npos || close == std::string::npos || close + 2 > stat.size()) {
    return std::nullopt;
  }
  return std::pair{stat.substr(open + 1, close - open - 1), stat.substr(close + 2)};
}

// The SGR state that a capture's escape sequences set.
struct SgrState {
  // -1 is the terminal's default colour, -2 an extended colour whose value is not kept; other
  // values are the SGR codes themselves, with bright colours as 90 to 97 and 100 to 107.
  int foreground = -1;
  int background = -1;
  bool blink = false;

  void apply(const std::vector<int>& codes);
};

void SgrState::apply(const std::vector<int>& codes) {
  for (std::size_t i = 0; i < codes.size(); ++i) {
    int code = codes[i];
    if (code == 0) {
      *this = SgrState{};
    } else if (code == 5 || code == 6) {
      blink = true;
    } else if (code == 25) {
      blink = false;
    } else if ((code >= 30 && code <= 37) || (code >= 90 && code <= 97)) {
      foreground = code;
    } else if (code == 39) {
      foreground = -1;
    } else if ((code >= 40 && code <= 47) || (code >= 100 && code <= 107)) {
      background = code;
    } else if (code == 49) {
      background = -1;
    } else if (code == 38 || code == 48) {
      // Extended colours, which the program never sends: kept as unknown.
      int& target = code == 38 ? foreground : background;
      target = -2;
      // Steps over the colour's own parameters, which would otherwise be read as codes: in
      // 38;5;196 the 5 would switch blink on. That form skips 2 values, 38;2;r;g;b skips 4.
      i += (i + 1 < codes.size() && codes[i + 1] == 2) ? 4 : 2;
    }
  }
}

std::vector<int> sgrCodes(std::string_view parameters) {
  std::vector<int> codes;
  int value = 0;
  for (char c : parameters) {
    if (c == ';' || c == ':') {
      codes.push_back(value);
      value = 0;
    } else if (c >= '0' && c <= '9') {
      value = value * 10 + (c - '0');
    }
  }
  // The last number has no separator after it. For an empty parameter text this adds a single 0,
  // so ESC[m resets the state just as ESC[0m does.
  codes.push_back(value);
  return codes;
}

std::size_t utf8Length(unsigned char lead) {
  if (lead >= 0xF0) return 4;
  if (lead >= 0xE0) return 3;
  if (lead >= 0xC0) return 2;
  return 1;
}

}  // namespace

// The condition is tested before the clock, so it is tried at least once even with a limit of
// zero, and once more after the last sleep. A slow condition can overrun the limit, as it is not
// interrupted.
bool waitUntil(const std::function<bool()>& done, std::chrono::milliseconds limit) {
  auto deadline = std::chrono::steady_clock::now() + limit;
  for (;;) {
    if (done()) return true;
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(kPollInterval);
  }
}

std::ostream& operator<<(std::ostream& out, const TerminalCursor& cursor) {
  return out << "row " << cursor.row << ", column " << cursor.column
             << (cursor.visible ? ", visible" : ", hidden");
}

std::optional<std::filesystem::path> TmuxSession::tmuxProgram() {
  const char* path = std::getenv("PATH");
  std::stringstream folders(path != nullptr ? path : "/usr/bin:/bin");
  for (std::string folder; std::getline(folders, folder, ':');) {
    std::filesystem::path candidate = std::filesystem::path(folder) / "tmux";
    // An empty PATH entry would stand for the current folder; it is passed over. The first folder
    // with an executable tmux wins.
    if (!folder.empty() && ::access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return std::nullopt;
}

TmuxSession::TmuxSession(const std::filesystem::path& folder, const std::string& commandLine)
    : stateFolder_(makeStateFolder()) {
  std::optional<std::filesystem::path> program = tmuxProgram();
  if (!program) throw std::runtime_error("tmux is not installed");
  tmux_ = *program;
  // The server's socket in the test's own folder: no other test's server
  // answers on it, and nothing of it stays behind.
  socket_ = (stateFolder_ / "tmux").string();
  statusFile_ = stateFolder_ / "status";
  // A dead pane (the shell itself killed) keeps its screen without a line of
  // tmux's own scrolling it.
  tmux({"new-session",
        "-d",
        "-x",
        std::to_string(kColumns),
        "-y",
        std::to_string(kRows),
        "-c",
        folder.string(),
        "--",
        "/bin/sh",
        "-c",
        paneScript(commandLine, statusFile_),
        ";",
        "set",
        "-g",
        "remain-on-exit",
        "on",
        ";",
        "set",
        "-g",
        "remain-on-exit-format",
        ""});
  // The terminal's path is what terminalModes() and unreadInputBytes() open; the process id is the
  // ancestor that findProcess() looks for.
  std::istringstream pane(display("#{pane_tty} #{pane_pid}"));
  std::string tty;
  pane >> tty >> panePid_;
  if (tty.empty() || panePid_ <= 0) throw std::runtime_error("tmux started no pane");
  paneTty_ = tty;
}

TmuxSession::~TmuxSession() {
  // The server must go before the folder that holds its socket, or no command could reach it any
  // more. The call bypasses tmux(), which throws on a failing exit status, as it would if the
  // server had already gone.
  runProgram({.program = tmux_.string(), .arguments = {"-S", socket_, "kill-server"}});
  std::error_code ignored;
  std::filesystem::remove_all(stateFolder_, ignored);
}

std::string TmuxSession::tmux(const std::vector<std::string>& arguments) {
  // With /dev/null as its configuration, tmux ignores the user's own settings, so they cannot
  // change what the tests see.
  std::vector<std::string> all{"-S", socket_, "-f", "/dev/null"};
  all.insert(all.end(), arguments.begin(), arguments.end());
  ProgramResult result = runProgram({.program = tmux_.string(), .arguments = all});
  if (result.exitStatus != 0) throw std::runtime_error("tmux " + arguments.front() + " failed");
  return result.output;
}

std::string TmuxSession::display(std::string_view format) {
  std::string shown = tmux({"display-message", "-p", std::string(format)});
  if (!shown.empty() && shown.back() == '\n') shown.pop_back();
  return shown;
}

std::optional<int> TmuxSession::waitForEnd(std::chrono::milliseconds limit) {
  bool drawn =
      waitUntil([this] { return ended() && display("#{pane_title}") == kEndedTitle; }, limit);
  if (!drawn) return std::nullopt;
  return std::stoi(readFile(statusFile_));
}

bool TmuxSession::ended() const {
  return std::filesystem::exists(statusFile_);
}

// The text must lie within a single row: one that wraps at the pane's edge is not found.
bool TmuxSession::waitForText(std::string_view text, std::chrono::milliseconds limit) {
  return waitUntil(
      [&] {
        for (const std::string& row : rows())
          if (row.find(text) != std::string::npos) return true;
        return false;
      },
      limit);
}

void TmuxSession::sendKeys(const std::vector<std::string>& keys) {
  // Without -l, tmux reads words such as "Enter" as key names; sendText() passes -l, so the same
  // word is typed letter by letter.
  std::vector<std::string> arguments{"send-keys"};
  arguments.insert(arguments.end(), keys.begin(), keys.end());
  tmux(arguments);
}

void TmuxSession::sendText(std::string_view text) {
  tmux({"send-keys", "-l", std::string(text)});
}

std::vector<std::string> TmuxSession::rows() {
  std::vector<std::string> lines;
  std::istringstream capture(tmux({"capture-pane", "-p"}));
  for (std::string line; std::getline(capture, line);)
    lines.push_back(line);
  // Brings the result to kRows entries, so a caller can index any row of the pane even if the
  // capture gave fewer lines.
  lines.resize(kRows);
  return lines;
}

std::vector<std::vector<TerminalCell>> TmuxSession::cells() {
  // -e keeps the colour sequences and -N the trailing blanks, which matter here because a blank
  // cell can have a background colour.
  return parseColouredCapture(tmux({"capture-pane", "-p", "-e", "-N"}));
}

TerminalCursor TmuxSession::cursor() {
  std::istringstream shown(display("#{cursor_x} #{cursor_y} #{cursor_flag}"));
  int x = -1, y = -1, flag = 0;
  shown >> x >> y >> flag;
  // tmux counts from 0, TerminalCursor from 1: "0 4 1" becomes row 5, column 1, visible.
  return {.row = y + 1, .column = x + 1, .visible = flag == 1};
}

termios TmuxSession::terminalModes() {
  // O_NOCTTY keeps the pane's terminal from becoming the test's own controlling terminal, and
  // O_NONBLOCK keeps the open from waiting.
  int fd = ::open(paneTty_.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) throw std::runtime_error("cannot open " + paneTty_.string());
  termios modes{};
  int got = ::tcgetattr(fd, &modes);
  ::close(fd);
  if (got != 0) throw std::runtime_error("cannot read the modes of " + paneTty_.string());
  return modes;
}

int TmuxSession::unreadInputBytes() {
  int fd = ::open(paneTty_.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) throw std::runtime_error("cannot open " + paneTty_.string());
  int bytes = -1;
  // Counts the waiting input without reading it, so the program in the pane still receives it.
  int got = ::ioctl(fd, FIONREAD, &bytes);
  ::close(fd);
  if (got != 0) throw std::runtime_error("cannot count the input of " + paneTty_.string());
  return bytes;
}

std::optional<pid_t> TmuxSession::findProcess(std::string_view name) {
  // The whole process table is gathered first, since a walk up the parents may need entries that
  // the listing gives later.
  std::map<pid_t, pid_t> parentOf;
  std::map<pid_t, std::string> nameOf;
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    std::string file = entry.path().filename().string();
    if (file.find_first_not_of("0123456789") != std::string::npos) continue;
    pid_t pid = std::stoi(file);
    auto fields = nameAndFields(pid);
    if (!fields) continue;
    std::istringstream rest(fields->second);
    std::string state;
    pid_t parent = 0;
    rest >> state >> parent;
    parentOf[pid] = parent;
    nameOf[pid] = emulatedProgramOf(pid).value_or(fields->first);
  }
  for (const auto& [pid, processName] : nameOf) {
    if (processName != name) continue;
    // Climbs from the parent, so the pane's own process is not a match itself. With pane 500, its
    // child 510 and grandchild 520, a search for the last goes 510, 500 and returns 520. A parent
    // missing from the table reads as 0 and ends the climb.
    for (pid_t up = parentOf[pid]; up > 1; up = parentOf[up]) {
      if (up == panePid_) return pid;
    }
  }
  return std::nullopt;
}

std::string shellQuoted(std::string_view text) {
  std::string quoted = "'";
  for (char c : text) {
    if (c == '\'') {
      // Nothing can be escaped inside single quotes, so the quote is closed, an escaped one added
      // and a new one opened: it's becomes 'it'\''s'.
      quoted += "'\\''";
    } else {
      quoted += c;
    }
  }
  return quoted + "'";
}

std::vector<std::vector<TerminalCell>> parseColouredCapture(std::string_view capture) {
  std::vector<std::vector<TerminalCell>> screen(1);
  // The state lives across line ends, so a colour set in one row holds in the next until a code
  // changes it.
  SgrState state;
  for (std::size_t at = 0; at < capture.size();) {
    unsigned char byte = static_cast<unsigned char>(capture[at]);
    if (byte == '\n') {
      screen.emplace_back();
      ++at;
    } else if (byte == 0x1B && at + 1 < capture.size() && capture[at + 1] == '[') {
      // A control sequence ends at its first byte from "@" to "~". Only those ending in "m" change
      // the state; the others are skipped without making a cell, and one cut off by the end of the
      // capture stops the parsing.
      std::size_t end = capture.find_first_of(
          "@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]^_`abcdefghijklmnopqrstuvwxyz{|}~", at + 2);
      if (end == std::string_view::npos) break;
      if (capture[end] == 'm') state.apply(sgrCodes(capture.substr(at + 2, end - at - 2)));
      at = end + 1;
    } else {
      // Takes a whole UTF-8 character as one cell, limited to what is left so that a cut-off
      // character cannot move past the end.
      std::size_t length = std::min(utf8Length(byte), capture.size() - at);
      screen.back().push_back({.glyph = std::string(capture.substr(at, length)),
                               .foreground = state.foreground,
                               .background = state.background,
                               .blink = state.blink});
      at += length;
    }
  }
  // The line end after the last row opens one row too many, which this cuts off; missing rows and
  // cells are filled with default ones.
  screen.resize(kRows);
  for (auto& row : screen)
    row.resize(kColumns);
  return screen;
}

bool processSleeps(pid_t pid) {
  auto fields = nameAndFields(pid);
  // The fields begin with the state letter, and "S" is an interruptible sleep, as when waiting for
  // a key. A process that is gone gives false.
  return fields && fields->second.rfind("S ", 0) == 0;
}

}  // namespace kordu::testing
