// Scans and clean-ups fed random bytes in every file they read: the
// configuration, the listing (written by an interpreter of the test's own),
// the messages and the list. Whatever the bytes, the run ends normally with
// status 0, changes nothing outside the message folder, and in it only marks
// requests or deletes files. Built with sanitizers, the same runs check
// every access.
//
// KORDU_RANDOM_SEED sets the first seed and KORDU_RANDOM_ROUNDS the number
// of rounds; a failure names the seed of its round.
#include <gtest/gtest.h>

#include <random>

#include "support/folder_snapshot.h"
#include "support/netmail_fixture.h"
#include "support/seeded_rounds.h"

namespace kordu::testing {
namespace {

class RandomBytes {
 public:
  explicit RandomBytes(unsigned seed) : random_(seed) {}

  int between(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random_); }
  bool chance(int percent) { return between(1, 100) <= percent; }

  // Bytes drawn mostly from `alphabet`, now and then any byte at all.
  std::string text(std::size_t length, std::string_view alphabet) {
    std::string bytes;
    for (std::size_t i = 0; i < length; ++i) {
      bytes += chance(85) ? alphabet[static_cast<std::size_t>(between(0, int(alphabet.size()) - 1))]
                          : static_cast<char>(between(0, 255));
    }
    return bytes;
  }

  // The message folder's name, perhaps spoilt, and what follows its line.
  // Never a separator, dot or colon: a name that leaves the run folder could
  // have the scan write into folders that are not the test's.
  std::string configuration() {
    std::string rest = text(static_cast<std::size_t>(between(0, 20)), "xyz\r\n");
    if (chance(60)) return "netmail\r\n" + rest;
    std::string name = chance(70) ? "netmail" : "";
    name += text(static_cast<std::size_t>(between(0, 70)), "abc <>|\"*?\x1a\t\x7f");
    std::string spoilt = name + text(static_cast<std::size_t>(between(0, 3)), "\r\n") + rest;
    std::erase_if(spoilt, [](char c) { return c == '.' || c == '\\' || c == '/' || c == ':'; });
    return spoilt;
  }

  // Listing lines with message numbers, spoilt ones and headings.
  std::string listing() {
    std::string bytes;
    int lines = between(0, 40);
    for (int i = 0; i < lines; ++i) {
      switch (between(0, 4)) {
        case 0:
          bytes += " Volume in drive C has no label";
          break;
        case 1:
          bytes += text(static_cast<std::size_t>(between(0, 60)), "0123456789 %MSG");
          break;
        default: {
          std::string number = std::to_string(between(1, 30));
          bytes += number + std::string(9 - number.size(), ' ') + "MSG       190";
        }
      }
      bytes += chance(90) ? "\r\n" : text(1, "\r\n\x1a");
    }
    return bytes;
  }

  std::string message() {
    if (chance(30)) {
      return text(static_cast<std::size_t>(between(0, 400)),
                  std::string_view("AREFIXareafix\0\2", 15));
    }
    std::string bytes = messageBytes({.to = chance(70) ? "AREAFIX" : "Sysop",
                                      .attributeLow = static_cast<std::uint8_t>(between(0, 3))});
    return bytes.substr(0, static_cast<std::size_t>(between(0, int(bytes.size()))));
  }

  // List lines: message names, wildcards, names that leave the folder.
  std::string list() {
    std::string bytes;
    int lines = between(0, 12);
    for (int i = 0; i < lines; ++i) {
      if (chance(60)) {
        bytes += std::to_string(between(1, 30)) + ".msg";
      } else {
        bytes += text(static_cast<std::size_t>(between(0, 30)), "12*?.msg\\/:. ");
      }
      bytes += chance(90) ? "\r\n" : text(1, "\r\n\x1a");
    }
    return bytes;
  }

 private:
  std::mt19937 random_;
};

class RandomInput : public TempDirTest {
 protected:
  // A run folder beside a folder that no run may touch, holding a processed
  // request and a list, what an escaping name would most harm.
  void makeRound(RandomBytes& random, const std::filesystem::path& run) {
    std::filesystem::create_directories(run / "netmail");
    std::filesystem::create_directories(dir / "outside");
    writeFile(dir / "outside" / "1.msg", messageBytes({.attributeLow = 0x02}));
    writeFile(dir / "outside" / "marked.dat", "1.msg\r\n");
    writeFile(run / "kordu.cfg", random.configuration());
    for (int i = random.between(0, 20); i > 0; --i)
      writeFile(run / "netmail" / (std::to_string(random.between(1, 30)) + ".msg"),
                random.message());
    if (random.chance(60)) writeFile(run / "netmail" / "marked.dat", random.list());
    writeFile(run / "listing", random.listing());
    writeFile(run / "lister", "#!/bin/sh\ncat \"" + (run / "listing").string() +
                                  "\" > netmail/msg.txt 2>/dev/null\n");
    std::filesystem::permissions(run / "lister", std::filesystem::perms::owner_all);
  }

  void expectNormalEnd(const ProgramResult& result) {
    EXPECT_FALSE(result.timedOut);
    EXPECT_EQ(result.exitStatus, 0);
    EXPECT_FALSE(result.output.empty());
  }

  // A message is as it was, marked, or gone; the list and the listing may
  // be anything the runs wrote. A message that the listing names and the
  // folder lacks is created empty when the scan opens it.
  void expectMessagesWhole(const FolderSnapshot& before, const FolderSnapshot& after) {
    for (const auto& [name, bytes] : after) {
      if (name == "marked.dat" || name == "msg.txt") continue;
      auto was = before.find(name);
      if (was == before.end()) {
        EXPECT_EQ(bytes, "") << name << " was made by the run";
        continue;
      }
      EXPECT_TRUE(bytes == was->second || bytes == markedCopy(was->second)) << name;
    }
  }
};

TEST_F(RandomInput, AnyBytesEndTheRunNormallyAndTouchNothingElse) {
  for (const SeededRound& seeded : seededRounds("KORDU_RANDOM", 60)) {
    if (HasFailure()) break;
    SCOPED_TRACE(seeded.trace);
    unsigned seed = seeded.seed;
    RandomBytes random(seed);
    std::filesystem::path run = dir / ("seed-" + std::to_string(seed));
    makeRound(random, run);
    FolderSnapshot before = snapshotOf(run / "netmail");
    FolderSnapshot outside = snapshotOf(dir / "outside");
    std::string configuration = readFile(run / "kordu.cfg");

    std::map<std::string, std::optional<std::string>> environment;
    if (random.chance(70)) environment["COMSPEC"] = (run / "lister").string();
    expectNormalEnd(runProgram({.workingDirectory = run, .environment = environment}));
    expectNormalEnd(runProgram({.arguments = {"KILL"}, .workingDirectory = run}));

    expectMessagesWhole(before, snapshotOf(run / "netmail"));
    EXPECT_EQ(snapshotOf(dir / "outside"), outside);
    EXPECT_EQ(readFile(run / "kordu.cfg"), configuration);
  }
}

}  // namespace
}  // namespace kordu::testing
