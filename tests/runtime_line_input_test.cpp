#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/channels/close_channel.h"
#include "runtime/channels/line_input.h"
#include "support/failure_of.h"
#include "support/files.h"
#include "support/runtime_fixture.h"

namespace kordu::runtime {
namespace {

using testing::failureOf;

class LineInputTest : public testing::RuntimeTest {
 protected:
  // Every line that the file gives until the channel is at its end, each
  // read as a text of its own or into one text that every line reuses.
  std::vector<Text> linesOf(const std::string& bytes, bool intoOneText = false) {
    testing::writeFile(dir / "in.txt", bytes);
    openInput(channels(), dosPath("in.txt"), 1);
    std::vector<Text> lines;
    Text reused = "left from before";
    while (!atEnd(channels(), 1) && lines.size() < 10) {
      if (!intoOneText) {
        lines.push_back(readLine(channels(), 1));
        continue;
      }
      readLine(channels(), 1, reused);
      lines.push_back(reused);
    }
    closeChannel(channels(), 1);
    return lines;
  }
};

TEST_F(LineInputTest, ByteSequences) {
  struct Case {
    std::string label;
    std::string bytes;
    std::vector<Text> lines;
  };
  const std::string longest(kMaxTextLength, 'x');
  // A CR as the last byte of one buffer fill and its LF as the first of the
  // next: "a" CR LF takes 3 bytes, the z's fill the buffer up to the CR.
  const std::string acrossFills(32 * 1024 - 4, 'z');
  const Case cases[] = {
      {"CR LF ends lines", "a\r\nb\r\n", {"a", "b"}},
      {"CR alone ends a line", "a\rb\r", {"a", "b"}},
      {"CR CR is an empty line", "a\r\rb", {"a", "", "b"}},
      {"LF alone belongs to the line", "a\nb\r\n", {"a\nb"}},
      {"CR right after a LF belongs to the line", "a\n\rb\r\n", {"a\n\rb"}},
      {"NUL is dropped", std::string("a\0b\r\n", 5), {"ab"}},
      {"1Ah ends the data", "a\r\nb\x1a\r\nc\r\n", {"a", "b"}},
      {"1Ah at once",
       "\x1a"
       "a\r\n",
       {}},
      {"last line without an end", "a\r\nlast", {"a", "last"}},
      {"empty lines", "\r\n\r\n", {"", ""}},
      {"the longest text is a line", longest + "\r\nyy\r\n", {longest, "yy"}},
      {"NULs past the longest text are dropped", longest + std::string("\0\0\r\n", 4), {longest}},
      {"a line end split over two buffer fills",
       "a\r\n" + acrossFills + "\r\nend\r\n",
       {"a", acrossFills, "end"}},
      {"a run of bytes over two buffer fills",
       "a\r\n" + std::string(30000, 'q') + "\r\n",
       {"a", std::string(30000, 'q')}},
  };
  for (const Case& expected : cases) {
    SCOPED_TRACE(expected.label);
    EXPECT_EQ(linesOf(expected.bytes), expected.lines);
    EXPECT_EQ(linesOf(expected.bytes, true), expected.lines);
  }
}

// A text holds 32767 bytes: a longer line cannot be read, and the lines
// before it are read as usual.
TEST_F(LineInputTest, ALineLongerThanATextIs5) {
  const std::string longest(kMaxTextLength, 'x');
  const std::string tooLong[] = {
      longest + "y\r\nnext\r\n",
      longest + "\n\r\n",
      longest + std::string("\0y", 2),
      std::string(40000, 'q') + "\r\n",
  };
  for (const std::string& line : tooLong) {
    SCOPED_TRACE(line.size());
    testing::writeFile(dir / "in.txt", "1.msg\r\n" + line);
    openInput(channels(), dosPath("in.txt"), 1);
    EXPECT_EQ(readLine(channels(), 1), "1.msg");
    Text text = "kept";
    EXPECT_EQ(failureOf([&] { text = readLine(channels(), 1); }), FailureCode::illegalFunctionCall);
    EXPECT_EQ(text, "kept");
    closeChannel(channels(), 1);
  }
}

TEST_F(LineInputTest, ReadingPastTheEndIs62) {
  testing::writeFile(dir / "in.txt", "a\r\n");
  openInput(channels(), dosPath("in.txt"), 1);
  EXPECT_EQ(readLine(channels(), 1), "a");
  EXPECT_TRUE(atEnd(channels(), 1));
  EXPECT_EQ(failureOf([&] { readLine(channels(), 1); }), FailureCode::inputPastEndOfFile);
  closeChannel(channels(), 1);
}

}  // namespace
}  // namespace kordu::runtime
