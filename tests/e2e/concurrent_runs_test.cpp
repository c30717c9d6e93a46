// Runs on one message folder started together (a cron run beside one
// started by hand): two scans, and a scan beside a clean-up. However they
// interleave, the folder must end as one of the orders of running them one
// after the other ends, as the model (support/netmail_model.h) computes it:
// no deleted request back as an empty file, no name missing from the list or
// listed without its marker, and no run giving up with 70 "Permission
// denied".
//
// KORDU_CONCURRENT_SEED and KORDU_CONCURRENT_ROUNDS move the rounds; each
// round is a fresh folder of 200 messages.
#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <set>
#include <thread>

#include "support/folder_snapshot.h"
#include "support/message_builder.h"
#include "support/netmail_fixture.h"
#include "support/netmail_model.h"
#include "support/seeded_rounds.h"

namespace kordu::testing {
namespace {

constexpr int kMessageCount = 200;
constexpr unsigned kRounds = 40;
const std::string kList = "marked.dat";

using Tail = std::vector<std::string>;
const Tail kScan{};
const Tail kCleanup{"KILL"};

// A message folder and its list as the model holds them.
struct FolderState {
  ModelFolder folder;
  std::optional<std::string> list;
};

FolderState afterRun(FolderState state, const Tail& tail) {
  if (tail.empty()) {
    std::string list = state.list.value_or("");
    ModelScan scan = modelScan(state.folder, list);
    if (state.list || !scan.listed.empty()) state.list = list;
    return state;
  }
  if (!state.list) return state;  // no list: the clean-up ends at once
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t end; (end = state.list->find("\r\n", start)) != std::string::npos;
       start = end + 2)
    lines.push_back(state.list->substr(start, end - start));
  modelCleanup(state.folder, lines);
  state.list.reset();  // deleted at the end, or by the failure path
  return state;
}

FolderSnapshot snapshotOfState(const FolderState& state) {
  FolderSnapshot snapshot;
  for (const auto& [name, file] : state.folder)
    snapshot[name] = file.bytes;
  if (state.list) snapshot[kList] = *state.list;
  return snapshot;
}

class ConcurrentRuns : public TempDirTest {
 protected:
  // Starts the runs at once in `runFolder` and waits for all of them; their
  // outputs. Each is read all along, so that a run never waits for the test
  // in a write while it holds the folder.
  static std::vector<std::string> runTogether(const std::filesystem::path& runFolder,
                                              const std::vector<Tail>& tails) {
    std::vector<std::unique_ptr<RunningProgram>> programs;
    for (const Tail& tail : tails) {
      programs.push_back(std::make_unique<RunningProgram>(
          ProgramRun{.arguments = tail, .workingDirectory = runFolder}));
    }
    std::vector<ProgramResult> results(programs.size());
    std::vector<std::thread> readers;
    for (std::size_t i = 0; i < programs.size(); ++i)
      readers.emplace_back([&, i] { results[i] = programs[i]->finish(); });
    for (std::thread& reader : readers)
      reader.join();
    std::vector<std::string> outputs;
    for (const ProgramResult& result : results) {
      EXPECT_EQ(result.exitStatus, 0);
      outputs.push_back(result.output);
    }
    return outputs;
  }

  // Runs `tails` together on `start`, in a folder of its own, and expects
  // the end of one of their orders one after the other.
  void expectEndOfSomeOrder(const std::string& roundName, const FolderState& start,
                            const std::vector<Tail>& tails) {
    std::filesystem::path runFolder = dir / roundName;
    std::filesystem::path netmail = runFolder / "netmail";
    std::filesystem::create_directories(netmail);
    writeFile(runFolder / "kordu.cfg", "netmail\r\n");
    FolderSnapshot before = snapshotOfState(start);
    for (const auto& [name, bytes] : before)
      writeFile(netmail / name, bytes);

    std::vector<std::string> outputs = runTogether(runFolder, tails);
    FolderSnapshot now = snapshotOf(netmail);

    for (const std::string& output : outputs) {
      EXPECT_EQ(output.find("Permission denied"), std::string::npos) << output;
      EXPECT_EQ(output.find(" in module DERIR"), std::string::npos) << output;
    }
    for (const auto& [name, bytes] : now) {
      EXPECT_TRUE(!bytes.empty() || before.contains(name)) << name << " came back empty";
    }
    FolderSnapshot forwards = snapshotOfState(afterRun(afterRun(start, tails[0]), tails[1]));
    FolderSnapshot backwards = snapshotOfState(afterRun(afterRun(start, tails[1]), tails[0]));
    EXPECT_TRUE(now == forwards || now == backwards)
        << "in neither order; against the first:\n"
        << snapshotDifferences(now, forwards) << "against the second:\n"
        << snapshotDifferences(now, backwards);
  }
};

// Messages 1.msg to 200.msg: new requests, processed ones, and messages to
// others.
class RandomMessages {
 public:
  explicit RandomMessages(unsigned seed) : random_(seed) {}

  // The attribute byte of a request; nullopt for a message to someone else.
  std::optional<std::uint8_t> requestKind() {
    switch (std::uniform_int_distribution<int>(0, 4)(random_)) {
      case 0:
      case 1:
        return 0x00;
      case 2:
        return 0x02;
      default:
        return std::nullopt;
    }
  }

  std::string message(int number, std::optional<std::uint8_t> attribute) {
    return messageBytes({.from = "Sender " + std::to_string(number),
                         .to = attribute ? "AREAFIX" : "Sysop",
                         .attributeLow = attribute.value_or(0x00)});
  }

 private:
  std::mt19937 random_;
};

// Both scans mark the same new requests and delete the same processed ones;
// whichever comes second deletes what the first marked.
TEST_F(ConcurrentRuns, TwoScansEndAsOneAfterTheOther) {
  for (const SeededRound& round : seededRounds("KORDU_CONCURRENT", kRounds)) {
    SCOPED_TRACE(round.trace);
    RandomMessages messages(round.seed);
    FolderState start;
    for (int number = 1; number <= kMessageCount; ++number)
      start.folder[std::to_string(number) + ".msg"] =
          ModelFile{.bytes = messages.message(number, messages.requestKind())};
    expectEndOfSomeOrder("round-" + std::to_string(round.seed), start, {kScan, kScan});
    if (HasFailure()) break;
  }
}

// The list names requests that an earlier scan marked; new requests wait
// for this scan. Scan first: it deletes the listed ones and lists the new
// ones, which the clean-up then deletes. Clean-up first: it deletes the
// listed ones, and the scan lists the new ones in a list of its own.
TEST_F(ConcurrentRuns, ScanBesideCleanupEndsAsOneAfterTheOther) {
  for (const SeededRound& round : seededRounds("KORDU_CONCURRENT", kRounds)) {
    SCOPED_TRACE(round.trace);
    RandomMessages messages(round.seed);
    FolderState start;
    start.list = "";
    for (int number = 1; number <= kMessageCount; ++number) {
      std::string name = std::to_string(number) + ".msg";
      std::optional<std::uint8_t> kind = messages.requestKind();
      start.folder[name] = ModelFile{.bytes = messages.message(number, kind)};
      if (kind == 0x02) *start.list += name + "\r\n";
    }
    expectEndOfSomeOrder("round-" + std::to_string(round.seed), start, {kScan, kCleanup});
    if (HasFailure()) break;
  }
}

}  // namespace
}  // namespace kordu::testing
