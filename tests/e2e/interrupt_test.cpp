// Scans and clean-ups ended by SIGINT, SIGTERM or SIGKILL at varied points:
// after a delay from the start, or once the k-th request has been marked
// (scan) or deleted (clean-up). The signal goes to the program's whole
// process group, as a Ctrl-C at a terminal does, so the interpreter that a
// scan runs is ended too. Whatever the point, every message is as it was or
// correctly marked, nothing is deleted that should stay, the list names only
// marked requests, and a following scan and clean-up finish the work.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <set>

#include "runtime/base/text.h"
#include "runtime/screen/redirected_output.h"
#include "support/folder_snapshot.h"
#include "support/netmail_fixture.h"
#include "support/signal_names.h"
#include "support/tmux_session.h"

namespace kordu::testing {
namespace {

enum class Kind { newRequest, processedRequest, other };

struct Message {
  std::string name;
  Kind kind;
  std::string bytes;
};

// Where the run is ended: `afterMessages` > 0 waits for that many requests
// to be marked (scan) or deleted (clean-up); otherwise `delayUs` after the
// start.
struct Interruption {
  int afterMessages = 0;
  int delayUs = 0;
};

const std::vector<Interruption> kInterruptions = {
    {.delayUs = 0},       {.delayUs = 1000},     {.delayUs = 8000},      {.delayUs = 20000},
    {.afterMessages = 1}, {.afterMessages = 30}, {.afterMessages = 100}, {.afterMessages = 150},
};

constexpr int kMessageCount = 480;

std::string describe(const Interruption& point) {
  return point.afterMessages > 0 ? "after " + std::to_string(point.afterMessages) + " messages"
                                 : "after " + std::to_string(point.delayUs) + " us";
}

bool hasByte186Marker(const std::filesystem::path& file) {
  int handle = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (handle < 0) return false;
  char byte = 0;
  bool marked = ::pread(handle, &byte, 1, 186) == 1 && byte == '\x02';
  ::close(handle);
  return marked;
}

// Puts `folder` back as `snapshot` holds it.
void restoreFolder(const std::filesystem::path& folder, const FolderSnapshot& snapshot) {
  for (const auto& [name, bytes] : snapshotOf(folder))
    std::filesystem::remove(folder / name);
  for (const auto& [name, bytes] : snapshot)
    writeFile(folder / name, bytes);
}

class Interrupted : public NetmailTest, public ::testing::WithParamInterface<int> {
 protected:
  void SetUp() override {
    NetmailTest::SetUp();
    for (int number = 1; number <= kMessageCount; ++number)
      addNumberedMessage(number);
    writeFile(dir / "victim.msg", messageBytes({.attributeLow = 0x02}));
    outside_ = snapshotOf(dir.path());
  }

  // The names of one kind in the order of the listing (upper-cased names).
  std::vector<std::string> inListingOrder(Kind kind) const {
    std::vector<std::string> names;
    for (const Message& message : messages_) {
      if (message.kind == kind) names.push_back(message.name);
    }
    std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
      return runtime::upperCase(a) < runtime::upperCase(b);
    });
    return names;
  }

  // Runs kordu with `tail` and ends it with the test's signal at `point`;
  // true when the signal ended it.
  bool interrupt(const std::vector<std::string>& tail, const Interruption& point,
                 const std::function<bool(int)>& reachedMessages) {
    RunningProgram program({.arguments = tail, .workingDirectory = dir.path()});
    if (point.afterMessages > 0) {
      program.waitUntil([&] { return reachedMessages(point.afterMessages); });
    } else {
      ::usleep(static_cast<useconds_t>(point.delayUs));
    }
    program.signalGroup(GetParam());
    ProgramResult result = program.finish();
    EXPECT_FALSE(result.timedOut);
    shown_ = result.output;
    return program.endingSignal() == GetParam();
  }

  // SIGINT and SIGTERM leave through the exit guard, which writes the screen
  // lines collected so far: whole lines, with one for each message that the
  // run marked or deleted. SIGKILL loses what was not written yet.
  void expectOutputShowsEach(const std::string& lineStart, const std::string& lineEnd,
                             const std::vector<std::string>& names) {
    if (GetParam() == SIGKILL) return;
    EXPECT_TRUE(shown_.empty() || shown_.ends_with("\r\n"));
    for (const std::string& name : names) {
      std::string listingName = name.substr(0, name.find('.')) + ".msg";
      EXPECT_NE(shown_.find("\r\n" + lineStart + listingName + lineEnd + "\r\n"), std::string::npos)
          << name << " is not shown";
    }
  }

  bool newRequestMarked(int count) const {
    std::vector<std::string> names = inListingOrder(Kind::newRequest);
    return hasByte186Marker(netmail() / names.at(static_cast<std::size_t>(count - 1)));
  }

  bool listedRequestDeleted(int count) const {
    std::vector<std::string> names = inListingOrder(Kind::newRequest);
    return !std::filesystem::exists(netmail() / names.at(static_cast<std::size_t>(count - 1)));
  }

  // After a scan ended anywhere: a processed request is there or gone, a new
  // one as it was or marked, anything else as it was; the list names only
  // requests that are marked now, each once.
  void expectScanLeftEveryMessageWhole() {
    FolderSnapshot now = snapshotOf(netmail());
    for (const Message& message : messages_) {
      SCOPED_TRACE(message.name);
      auto file = now.find(message.name);
      if (message.kind == Kind::processedRequest) {
        EXPECT_TRUE(file == now.end() || file->second == message.bytes);
        continue;
      }
      ASSERT_NE(file, now.end());
      bool marked = message.kind == Kind::newRequest && file->second == markedCopy(message.bytes);
      EXPECT_TRUE(file->second == message.bytes || marked);
    }
    for (const auto& [name, bytes] : now) {
      bool known = std::any_of(messages_.begin(), messages_.end(),
                               [&](const Message& message) { return message.name == name; });
      EXPECT_TRUE(known || name == "marked.dat" || name == "msg.txt") << name;
    }
    if (now.contains("marked.dat")) expectListNamesMarkedRequests(now);
    EXPECT_EQ(snapshotOf(dir.path()), outside_);
    std::vector<std::string> marked;
    for (const Message& message : messages_) {
      auto file = now.find(message.name);
      if (file != now.end() && file->second != message.bytes) marked.push_back(message.name);
    }
    expectOutputShowsEach("Resetting the recieved bit in ", " for areafix!!!!", marked);
  }

  // The message that a list line names: the list holds the listing's
  // spelling ("105.msg" for 105.MSG).
  const Message* listedMessage(const std::string& line) const {
    auto message = std::find_if(messages_.begin(), messages_.end(), [&](const Message& m) {
      return runtime::upperCase(m.name) == runtime::upperCase(line);
    });
    return message == messages_.end() ? nullptr : &*message;
  }

  // A partial last line comes out of linesOf() marked "<no line end>" and
  // names no message.
  void expectListNamesMarkedRequests(const FolderSnapshot& now) {
    std::set<std::string> seen;
    for (const std::string& line : linesOf(now.at("marked.dat"))) {
      SCOPED_TRACE("listed " + line);
      EXPECT_TRUE(seen.insert(line).second) << "listed twice";
      const Message* message = listedMessage(line);
      ASSERT_NE(message, nullptr);
      EXPECT_EQ(message->kind, Kind::newRequest);
      EXPECT_EQ(now.at(message->name), markedCopy(message->bytes));
    }
  }

  // After a clean-up ended anywhere: the listed requests deleted are the
  // first ones of the list, the others still marked; nothing else changed;
  // the list is whole or gone.
  void expectCleanupLeftEveryMessageWhole(const std::string& list) {
    FolderSnapshot now = snapshotOf(netmail());
    std::vector<std::string> listed;
    for (const std::string& line : linesOf(list)) {
      const Message* message = listedMessage(line);
      ASSERT_NE(message, nullptr) << line;
      listed.push_back(message->name);
    }
    std::size_t deleted = 0;
    while (deleted < listed.size() && !now.contains(listed[deleted]))
      ++deleted;
    for (const Message& message : messages_) {
      SCOPED_TRACE(message.name);
      auto position = std::find(listed.begin(), listed.end(), message.name);
      bool firstDeleted = position < listed.begin() + static_cast<std::ptrdiff_t>(deleted);
      if (message.kind == Kind::processedRequest || firstDeleted) {
        EXPECT_FALSE(now.contains(message.name));
      } else if (message.kind == Kind::newRequest) {
        EXPECT_EQ(now[message.name], markedCopy(message.bytes));
      } else {
        EXPECT_EQ(now[message.name], message.bytes);
      }
    }
    if (now.contains("marked.dat")) {
      EXPECT_EQ(now["marked.dat"], list);
    }
    EXPECT_FALSE(now.contains("msg.txt"));
    EXPECT_EQ(snapshotOf(dir.path()), outside_);
    expectOutputShowsEach("Killing netmail\\", "",
                          std::vector<std::string>(listed.begin(), listed.begin() + deleted));
  }

  // A scan and a clean-up run to their end leave exactly the messages that
  // are no requests, as they were.
  void expectFollowingRunsFinishTheWork() {
    runKordu();
    runKordu({"KILL"});
    FolderSnapshot expected;
    for (const Message& message : messages_) {
      if (message.kind == Kind::other) expected[message.name] = message.bytes;
    }
    EXPECT_EQ(snapshotOf(netmail()), expected);
    EXPECT_EQ(snapshotOf(dir.path()), outside_);
  }

 private:
  // Requests new and processed, short ones, other addressees and stray
  // bytes; names in several letter cases.
  void addNumberedMessage(int number) {
    std::string name = std::to_string(number) + (number % 7 == 0 ? ".MSG" : ".msg");
    std::string from = "Sender " + std::to_string(number);
    Message message{name, Kind::other, {}};
    switch (number % 6) {
      case 0:
      case 1:
        message.kind = Kind::newRequest;
        message.bytes = messageBytes({.from = from, .text = std::string(number % 300, 'x')});
        break;
      case 2:
        message.kind = Kind::processedRequest;
        message.bytes = messageBytes({.from = from, .attributeLow = 0x02});
        break;
      case 3:
        message.kind = Kind::newRequest;
        message.bytes = messageBytes({.from = from, .to = "areafix"}).substr(0, 100);
        break;
      case 4:
        message.bytes = messageBytes({.from = from, .to = "Sysop", .attributeLow = 0x02});
        break;
      default:
        for (int i = 0; i < 150 + number % 100; ++i)
          message.bytes += static_cast<char>((number * 31 + i * 7) % 251);
        break;
    }
    writeFile(netmail() / name, message.bytes);
    messages_.push_back(message);
  }

  std::vector<Message> messages_;
  FolderSnapshot outside_;
  std::string shown_;  // the output of the interrupted run
};

TEST_P(Interrupted, ScanLeavesEveryMessageAsItWasOrMarked) {
  FolderSnapshot start = snapshotOf(netmail());
  int endedBySignal = 0;
  for (const Interruption& point : kInterruptions) {
    SCOPED_TRACE(describe(point));
    restoreFolder(netmail(), start);

    endedBySignal += interrupt({}, point, [&](int k) { return newRequestMarked(k); });
    expectScanLeftEveryMessageWhole();
    expectFollowingRunsFinishTheWork();
    if (HasFailure()) break;
  }
  // Waiting for the first marks cannot miss the run: it has far more to do.
  EXPECT_GT(endedBySignal, 0);
}

TEST_P(Interrupted, CleanupDeletesOnlyListedRequestsInListOrder) {
  runKordu();
  FolderSnapshot scanned = snapshotOf(netmail());
  ASSERT_TRUE(scanned.contains("marked.dat"));
  int endedBySignal = 0;
  for (const Interruption& point : kInterruptions) {
    SCOPED_TRACE(describe(point));
    restoreFolder(netmail(), scanned);

    endedBySignal += interrupt({"KILL"}, point, [&](int k) { return listedRequestDeleted(k); });
    expectCleanupLeftEveryMessageWhole(scanned.at("marked.dat"));
    expectFollowingRunsFinishTheWork();
    if (HasFailure()) break;
  }
  EXPECT_GT(endedBySignal, 0);
}

INSTANTIATE_TEST_SUITE_P(Signals, Interrupted, ::testing::Values(SIGINT, SIGTERM, SIGKILL),
                         signalName);

// A scan of `kRequestCount` new requests whose output goes to a pipe that
// nobody reads yet (a pipe into a program slow to start).
template <int kRequestCount>
class ScanForASlowReader : public NetmailTest, public ::testing::WithParamInterface<int> {
 protected:
  // Far less than the pipe's usual capacity, so that the collected lines
  // do not fit and the scan waits for the reader.
  static constexpr int kPipeBytes = 4096;

  void SetUp() override {
    NetmailTest::SetUp();
    for (int number = 1; number <= kRequestCount; ++number)
      addMessage(std::to_string(number) + ".msg", {.from = "Sender " + std::to_string(number)});
  }

  std::size_t requestsListed() const {
    return exists("marked.dat") ? linesOf(message("marked.dat")).size() : 0;
  }
  bool everyRequestListed() const {
    return requestsListed() == static_cast<std::size_t>(kRequestCount);
  }
};

// A scan that has done its work and waits in its last write, the one of the
// lines collected since the buffer was last written out. A signal then ends
// it only once every line is out.
class InterruptedInTheLastWrite : public ScanForASlowReader<60> {};

TEST_P(InterruptedInTheLastWrite, EndsWithEveryLineWritten) {
  FolderSnapshot start = snapshotOf(netmail());
  ProgramResult interrupted;
  {
    RunningProgram program({.workingDirectory = dir.path(), .pipeBytes = kPipeBytes});
    // Its work done, the scan can sleep only in that write.
    ASSERT_TRUE(waitUntil([&] { return everyRequestListed() && processSleeps(program.pid()); }))
        << "the scan never waited for its output to be read";
    program.signalGroup(GetParam());
    interrupted = program.finish();
    EXPECT_EQ(program.endingSignal(), GetParam());
  }
  restoreFolder(netmail(), start);
  std::string whole = runKordu().output;
  ASSERT_GT(whole.size(), static_cast<std::size_t>(kPipeBytes));
  // Shorter than the buffer: everything after the listing is that one write.
  ASSERT_LT(whole.size(), runtime::RedirectedOutput::kBufferSize);
  EXPECT_EQ(interrupted.output, whole);
}

INSTANTIATE_TEST_SUITE_P(Signals, InterruptedInTheLastWrite,
                         ::testing::Values(SIGINT, SIGQUIT, SIGTERM, SIGHUP), signalName);

// A scan whose collected lines fill the buffer in the middle of its work
// (far more lines than the buffer holds) and wait in that write. A signal,
// also one sent twice as an impatient Ctrl-C is, then waits until the piece
// is out, and the way out writes no line of it again.
class InterruptedInAWriteOut : public ScanForASlowReader<200> {};

TEST_P(InterruptedInAWriteOut, WritesEachLineOnceAndWhole) {
  FolderSnapshot start = snapshotOf(netmail());
  ProgramResult interrupted;
  {
    RunningProgram program({.workingDirectory = dir.path(), .pipeBytes = kPipeBytes});
    // Once requests are being marked, the scan can sleep only in a write.
    ASSERT_TRUE(waitUntil([&] { return requestsListed() > 0 && processSleeps(program.pid()); }))
        << "the scan never waited for its output to be read";
    program.signalGroup(GetParam());
    ::usleep(20000);
    program.signalGroup(GetParam());
    interrupted = program.finish();
    EXPECT_EQ(program.endingSignal(), GetParam());
  }
  EXPECT_FALSE(everyRequestListed());
  restoreFolder(netmail(), start);
  std::string whole = runKordu().output;
  ASSERT_GT(interrupted.output.size(), static_cast<std::size_t>(kPipeBytes));
  EXPECT_TRUE(interrupted.output.ends_with("\r\n"));
  EXPECT_TRUE(whole.starts_with(interrupted.output));
}

INSTANTIATE_TEST_SUITE_P(Signals, InterruptedInAWriteOut,
                         ::testing::Values(SIGINT, SIGQUIT, SIGTERM, SIGHUP), signalName);

}  // namespace
}  // namespace kordu::testing
