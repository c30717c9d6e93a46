// The full reference writes its screen lines as kordu does with standard output
// redirected, in order and whole, also when a signal ends it before the normal write.
#include "redirected_lines.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <functional>

#include "support/files.h"
#include "support/temp_dir.h"
#include "timed_run.h"

namespace kordu::bench {
namespace {

using testing::readFile;

class RedirectedLinesTest : public testing::TempDirTest {
 protected:
  // Runs `work` in a child whose standard output is the file "out", after `before`
  // (which runs ahead of the RedirectedLines); its exit status (1 when a signal ended
  // it).
  int inChild(
      const std::function<void(RedirectedLines&)>& work,
      const std::function<void()>& before = [] {}) {
    std::string path = (dir / "out").string();
    return runInChild([&] {
      int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      ::dup2(fd, STDOUT_FILENO);
      ::close(fd);
      before();
      RedirectedLines lines;
      work(lines);
      return 0;
    });
  }
  std::string output() { return readFile(dir / "out"); }
};

TEST_F(RedirectedLinesTest, LineEndsBecomeCrLfAndNulsAreLeftOut) {
  using namespace std::string_literals;
  EXPECT_EQ(inChild([](RedirectedLines& lines) {
              lines.printLine({"From : ", "Jan\0\0"s, "   To: AREAFIX"});
              lines.printLine("a\rb\nc\r\nd");
              lines.printLine("");
            }),
            0);
  EXPECT_EQ(output(), "From : Jan   To: AREAFIX\r\na\r\nb\r\nc\r\n\r\nd\r\n\r\n");
}

TEST_F(RedirectedLinesTest, LinesBeyondTheBufferComeOutWholeAndInOrder) {
  std::string expected;
  std::string longLine(RedirectedLines::kBufferBytes + 10, 'x');
  EXPECT_EQ(inChild([&](RedirectedLines& lines) {
              for (int i = 0; i < 20000; ++i)
                lines.printLine({"line ", std::to_string(i)});
              lines.printLine(longLine);
              lines.printLine("last");
            }),
            0);
  for (int i = 0; i < 20000; ++i)
    expected += "line " + std::to_string(i) + "\r\n";
  EXPECT_EQ(output(), expected + longLine + "\r\nlast\r\n");
}

TEST_F(RedirectedLinesTest, ASignalWritesTheCollectedLinesAndEndsTheProgram) {
  for (int signal : {SIGINT, SIGTERM, SIGHUP}) {
    SCOPED_TRACE(signal);
    EXPECT_EQ(inChild([&](RedirectedLines& lines) {
                lines.printLine("first");
                lines.printLine("second");
                ::raise(signal);
                lines.printLine("never");
              }),
              1);
    EXPECT_EQ(output(), "first\r\nsecond\r\n");
  }
}

TEST_F(RedirectedLinesTest, ASignalIgnoredAtTheStartStaysIgnored) {
  EXPECT_EQ(inChild(
                [](RedirectedLines& lines) {
                  lines.printLine("before");
                  ::raise(SIGTERM);
                  lines.printLine("after");
                },
                [] { ::signal(SIGTERM, SIG_IGN); }),
            0);
  EXPECT_EQ(output(), "before\r\nafter\r\n");
}

}  // namespace
}  // namespace kordu::bench
