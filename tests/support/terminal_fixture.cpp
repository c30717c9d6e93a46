/*
 * Starts commands in a terminal session and checks the text and colours of its cells. SetUp
 * prepares the run folder that start uses as the working folder. Rows and columns count from 1,
 * while the vectors that hold them count from 0.
 */
#include "support/terminal_fixture.h"

namespace kordu::testing {

void TerminalTest::SetUp() {
  // GTEST_SKIP returns from SetUp, so a skipped test gets no message folder.
  if (!TmuxSession::tmuxProgram()) GTEST_SKIP() << "tmux is not installed";
  NetmailTest::SetUp();
}

TmuxSession& TerminalTest::start(const std::string& commandLine) {
  terminal = std::make_unique<TmuxSession>(dir.path(), commandLine);
  return *terminal;
}

std::string TerminalTest::kordu(const std::string& arguments) {
  // Only the program path is quoted; arguments go to the shell as written, so redirections and
  // pipes work.
  std::string words = shellQuoted(KORDU_BINARY);
  return arguments.empty() ? words : words + " " + arguments;
}

std::string textOf(const std::vector<TerminalCell>& cells, int first, int last) {
  std::string text;
  for (int column = first; column <= last; ++column)
    text += cells[static_cast<std::size_t>(column - 1)].glyph;
  return text;
}

void expectColouredText(const std::vector<std::vector<TerminalCell>>& screen, int row,
                        const std::string& text, int foreground, int background) {
  SCOPED_TRACE("row " + std::to_string(row));
  const std::vector<TerminalCell>& cells = screen[static_cast<std::size_t>(row - 1)];
  // Bytes are taken as columns, so text has to be ASCII.
  int length = static_cast<int>(text.size());
  EXPECT_EQ(textOf(cells, 1, length), text);
  for (int column = 1; column <= length; ++column) {
    const TerminalCell& cell = cells[static_cast<std::size_t>(column - 1)];
    // Stops at the first wrong cell instead of reporting every column.
    ASSERT_EQ(cell.foreground, foreground) << "column " << column;
    ASSERT_EQ(cell.background, background) << "column " << column;
    ASSERT_FALSE(cell.blink) << "column " << column;
  }
}

}  // namespace kordu::testing
