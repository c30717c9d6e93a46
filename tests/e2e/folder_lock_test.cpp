// One run at a time on a message folder: each run, in both modes, holds an
// exclusive lock on the folder itself for the whole run. Here the test holds
// that lock (flock on the folder, as another run would) and looks at what a
// run does meanwhile: it waits and touches nothing, completes once the lock
// is let go, and gives up with 70 "Permission denied" at its own step when
// the lock stays held. The run lets go of its lock before the report's key
// wait.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>

#include "support/folder_snapshot.h"
#include "support/netmail_fixture.h"
#include "support/screen_lines.h"
#include "support/terminal_fixture.h"

namespace kordu::testing {
namespace {

// The test's own hold on a folder's lock, as another run of kordu takes it.
class FolderHold {
 public:
  explicit FolderHold(const std::filesystem::path& folder)
      : handle_(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {}
  ~FolderHold() {
    if (handle_ >= 0) ::close(handle_);
  }
  FolderHold(const FolderHold&) = delete;
  FolderHold& operator=(const FolderHold&) = delete;

  // Waits for the lock: false when the folder could not be opened.
  bool take() { return handle_ >= 0 && ::flock(handle_, LOCK_EX) == 0; }
  // Takes the lock only if nobody holds it now.
  bool tryTake() { return handle_ >= 0 && ::flock(handle_, LOCK_EX | LOCK_NB) == 0; }
  void release() { ::flock(handle_, LOCK_UN); }

 private:
  int handle_;
};

// How long the test keeps the lock while a run waits for it: long enough for
// a run that did not wait to have done its work.
constexpr useconds_t kHoldUs = 250'000;

struct ModeCase {
  const char* name;
  std::vector<std::string> tail;
};

const ModeCase kModes[] = {{"scan", {}}, {"KILL", {"KILL"}}};

class FolderLock : public NetmailTest {
 protected:
  // A new request, 1.msg, and a processed one in the list, 2.msg.
  void SetUp() override {
    NetmailTest::SetUp();
    addMessage("1.msg", {.from = "First"});
    addMessage("2.msg", {.from = "Second", .attributeLow = 0x02});
    writeFile(netmail() / "marked.dat", "2.msg\r\n");
    messages_ = snapshotOf(netmail());
    outside_ = snapshotOf(dir.path());
  }

  void restoreMessages() {
    for (const auto& [name, bytes] : snapshotOf(netmail()))
      std::filesystem::remove(netmail() / name);
    for (const auto& [name, bytes] : messages_)
      writeFile(netmail() / name, bytes);
  }

  void expectNothingTouched() {
    EXPECT_EQ(snapshotOf(netmail()), messages_);
    EXPECT_EQ(snapshotOf(dir.path()), outside_);
  }

  // What the run shows when it has the folder, named `configured`, to itself.
  static Lines completeRun(const ModeCase& mode, const std::string& configured) {
    if (!mode.tail.empty()) {
      return concat({cleanupHeading(),
                     {"Killing " + configured + "\\2.msg"},
                     {"Killed " + configured + "\\2.msg"},
                     {total(1)}});
    }
    return concat(
        {{scanHeading()[0], "Scanning " + configured + "  For New Areafix Request...."},
         newRequestLines("First", "1.msg"),
         {blankLine(), fromLine("Second"), blankLine(),
          "This message has already been processed !!", "Killing " + configured + "\\2.msg"},
         {summary(1)}});
  }

  FolderSnapshot messages_;
  FolderSnapshot outside_;
};

// The DOS name of `path`: "C:" and the host path with "\" separators.
std::string dosNameOf(const std::filesystem::path& path) {
  std::string name = "C:" + path.string();
  std::replace(name.begin(), name.end(), '/', '\\');
  return name;
}

// The folder named in kordu.cfg in any of the ways that name it: the run
// resolves the name through its own name rules and waits for that folder.
TEST_F(FolderLock, RunWaitsForTheFolderAndThenCompletes) {
  for (const std::string& configured :
       {std::string("NETMAIL"), std::string(".\\NetMail"), dosNameOf(netmail())}) {
    for (const ModeCase& mode : kModes) {
      SCOPED_TRACE(configured + ", " + mode.name);
      restoreMessages();
      writeFile(dir / "kordu.cfg", configured + "\r\n");
      outside_ = snapshotOf(dir.path());
      FolderHold hold(netmail());
      ASSERT_TRUE(hold.take());
      RunningProgram program({.arguments = mode.tail, .workingDirectory = dir.path()});
      ::usleep(kHoldUs);
      expectNothingTouched();
      hold.release();
      ProgramResult result = program.finish();
      EXPECT_EQ(result.exitStatus, 0);
      EXPECT_EQ(linesOf(result.output), completeRun(mode, configured));
      if (HasFailure()) return;
    }
  }
}

// Given up after the wait, in each mode at its own step; the screen is not
// even cleared, and no file anywhere changes.
TEST_F(FolderLock, RunThatGivesUpReportsPermissionDeniedAndTouchesNothing) {
  const std::pair<ModeCase, std::string> cases[] = {
      {kModes[0],
       "\r\nPermission denied in line No line number in module DERIR    at address 2100:0018\r\n"},
      {kModes[1], "\r\nPermission denied in line 55 of module DERIR    at address 3100:0018\r\n"},
  };
  FolderHold hold(netmail());
  ASSERT_TRUE(hold.take());
  for (const auto& [mode, report] : cases) {
    SCOPED_TRACE(mode.name);
    ProgramResult result = runProgram({.program = KORDU_WITH_FAULTS_BINARY,
                                       .arguments = mode.tail,
                                       .workingDirectory = dir.path(),
                                       .environment = {{"KORDU_FOLDER_LOCK_PATIENCE_MS", "300"}}});
    EXPECT_EQ(result.exitStatus, 0);
    EXPECT_EQ(result.output, report);
    expectNothingTouched();
  }
}

class FolderLockAtAConsole : public TerminalTest {};

// A run that ends with the report waits for a key at a console; by then it
// has let go of the folder, so that other runs can go ahead meanwhile. (The
// session ends with the test, and the run with it.)
TEST_F(FolderLockAtAConsole, RunLetsGoOfTheFolderBeforeTheKeyWait) {
  const std::filesystem::path noListing = dir / "no-listing";
  writeFile(noListing, "#!/bin/sh\nexit 0\n");
  std::filesystem::permissions(noListing, std::filesystem::perms::owner_all);
  writeFile(netmail() / "marked.dat", "1.msg\r\n");
  makeReadOnly(netmail() / "marked.dat");
  // A scan whose interpreter writes no listing (53); a clean-up whose list
  // cannot be deleted (75, and 75 again in its failure path).
  const std::pair<const char*, std::string> cases[] = {
      {"scan", "COMSPEC=" + shellQuoted(noListing.string()) + " " + kordu()},
      {"KILL", kordu("KILL")},
  };
  for (const auto& [what, commandLine] : cases) {
    SCOPED_TRACE(what);
    TmuxSession& session = start(commandLine);
    ASSERT_TRUE(session.waitForText("Hit any key to return to system"));
    FolderHold other(netmail());
    EXPECT_TRUE(other.tryTake()) << "the folder is still locked at the key wait";
  }
}

}  // namespace
}  // namespace kordu::testing
