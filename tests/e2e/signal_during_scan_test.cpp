// Scans ended by SIGINT, SIGTERM or SIGHUP sent to kordu alone. A signal
// that lands between a request's marker write-back and its list line is
// held back until the line is written, so that no request is left marked
// and unlisted (a later scan would delete it unseen); and a signal while the
// interpreter runs ends the interpreter too, so that none is left behind.
//
// KORDU_SIGNAL_WINDOW_SEED and KORDU_SIGNAL_WINDOW_ROUNDS move the rounds
// (support/seeded_rounds.h); each round is one scan ended at a random moment.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <random>
#include <set>

#include "support/emulation.h"
#include "support/netmail_fixture.h"
#include "support/seeded_rounds.h"
#include "support/signal_names.h"

namespace kordu::testing {
namespace {

constexpr std::size_t kAttributeOffset = 186;

// Enough requests that a scan marks them for tens of milliseconds, so that
// the signal mostly lands among the requests, and often enough between a
// marker and its list line.
constexpr int kRequestCount = 4000;
// The signal comes this long at most after the list has appeared: about the
// time the scan takes to mark every request.
constexpr int kLatestSignalUs = 60'000;

// The names of `some` that `others` lacks, one after the other.
std::string namesOnlyIn(const std::set<std::string>& some, const std::set<std::string>& others) {
  std::string names;
  for (const std::string& name : some) {
    if (!others.contains(name)) names += name + " ";
  }
  return names;
}

class SignalBetweenMarkerAndList : public NetmailTest, public ::testing::WithParamInterface<int> {
 protected:
  void SetUp() override {
    NetmailTest::SetUp();
    for (int number = 1; number <= kRequestCount; ++number)
      addMessage(std::to_string(number) + ".msg", {.from = "Sender " + std::to_string(number)});
  }

  // The requests whose byte 186 is 02h now. All were new before the scan.
  std::set<std::string> markedRequests() const {
    std::set<std::string> marked;
    for (int number = 1; number <= kRequestCount; ++number) {
      std::string name = std::to_string(number) + ".msg";
      int handle = ::open((netmail() / name).c_str(), O_RDONLY | O_CLOEXEC);
      char byte = 0;
      if (handle >= 0 && ::pread(handle, &byte, 1, kAttributeOffset) == 1 && byte == '\x02')
        marked.insert(name);
      if (handle >= 0) ::close(handle);
    }
    return marked;
  }

  // Every request new again, no list, no listing.
  void restoreFolder(const std::set<std::string>& marked) {
    for (const std::string& name : marked) {
      int handle = ::open((netmail() / name).c_str(), O_WRONLY | O_CLOEXEC);
      const char unmarked = '\0';
      ASSERT_EQ(::pwrite(handle, &unmarked, 1, kAttributeOffset), 1) << name;
      ::close(handle);
    }
    std::filesystem::remove(netmail() / "marked.dat");
    std::filesystem::remove(netmail() / "msg.txt");
  }

  std::set<std::string> listedRequests() const {
    if (!exists("marked.dat")) return {};
    std::vector<std::string> lines = linesOf(message("marked.dat"));
    return {lines.begin(), lines.end()};
  }
};

TEST_P(SignalBetweenMarkerAndList, EveryMarkedRequestIsListed) {
  int endedBySignal = 0;
  for (const SeededRound& round : seededRounds("KORDU_SIGNAL_WINDOW", 20)) {
    SCOPED_TRACE(round.trace);
    std::mt19937 random(round.seed);
    {
      RunningProgram program({.workingDirectory = dir.path()});
      program.waitUntil([&] { return exists("marked.dat"); });
      // The output is read meanwhile, so that the scan never waits for the
      // test in a write and the signal can land anywhere in its work.
      auto signalAt =
          std::chrono::steady_clock::now() +
          std::chrono::microseconds(std::uniform_int_distribution<int>(0, kLatestSignalUs)(random));
      program.waitUntil([&] { return std::chrono::steady_clock::now() >= signalAt; });
      ::kill(program.pid(), GetParam());
      EXPECT_FALSE(program.finish().timedOut);
      endedBySignal += program.endingSignal() == GetParam();
    }
    std::set<std::string> marked = markedRequests();
    std::set<std::string> listed = listedRequests();
    EXPECT_EQ(namesOnlyIn(marked, listed), "") << "marked and not listed";
    EXPECT_EQ(namesOnlyIn(listed, marked), "") << "listed and not marked";
    restoreFolder(marked);
    if (HasFailure()) break;
  }
  // Most signals land while the scan runs: it has far more to do.
  EXPECT_GT(endedBySignal, 0);
}

INSTANTIATE_TEST_SUITE_P(Signals, SignalBetweenMarkerAndList,
                         ::testing::Values(SIGINT, SIGQUIT, SIGTERM, SIGHUP), signalName);

// The interpreter, named by COMSPEC, notes its process number and then takes
// its time; the signal goes to kordu only, as kill(1) or a service manager
// sends it. The test process is the reaper of orphans (RunningProgram), so it
// sees how the interpreter ended.
class SignalWhileTheInterpreterRuns : public NetmailTest,
                                      public ::testing::WithParamInterface<int> {
 protected:
  static constexpr const char* kPidFile = "interpreter.pid";

  std::string slowInterpreter() {
    std::filesystem::path script = dir / "slow-interpreter";
    writeFile(script, "#!/bin/sh\necho $$ > " + (dir / kPidFile).string() + ".new\nmv " +
                          (dir / kPidFile).string() + ".new " + (dir / kPidFile).string() +
                          "\nexec sleep 20\n");
    std::filesystem::permissions(script, std::filesystem::perms::owner_all);
    return script.string();
  }
};

TEST_P(SignalWhileTheInterpreterRuns, EndsTheInterpreterToo) {
  KORDU_SKIP_UNDER_EMULATION(EmulatorLimit::noChildSubreaper);
  addMessage("1.msg");
  RunningProgram program(
      {.workingDirectory = dir.path(), .environment = {{"COMSPEC", slowInterpreter()}}});
  ASSERT_TRUE(program.waitUntil([&] { return std::filesystem::exists(dir / kPidFile); }));
  pid_t interpreter = std::stoi(readFile(dir / kPidFile));
  ::kill(program.pid(), GetParam());
  // Until kordu has ended; then the interpreter, ended or not, is the test's.
  program.waitUntil([] { return false; });
  int status = 0;
  ASSERT_EQ(::waitpid(interpreter, &status, 0), interpreter);
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == GetParam())
      << "the interpreter ran on after kordu had ended";
  program.finish();
  EXPECT_EQ(program.endingSignal(), GetParam());
}

INSTANTIATE_TEST_SUITE_P(Signals, SignalWhileTheInterpreterRuns,
                         ::testing::Values(SIGINT, SIGQUIT, SIGTERM, SIGHUP), signalName);

}  // namespace
}  // namespace kordu::testing
