// Scans and clean-ups of random message folders, checked after each run
// against a model of what must have happened (support/netmail_model.h): a
// scan changes only byte 186 of requests without the marker, deletes only
// messages that carried it and none that it marked itself; a clean-up
// deletes only what the list names, in the message folder, and nothing
// elsewhere.
//
// KORDU_PROPERTY_SEED sets the first seed and KORDU_PROPERTY_ROUNDS the
// number of folders; a failure names the seed of its folder.
#include <gtest/gtest.h>

#include <random>

#include "support/folder_snapshot.h"
#include "support/netmail_fixture.h"
#include "support/netmail_model.h"
#include "support/screen_lines.h"
#include "support/seeded_rounds.h"

namespace kordu::testing {
namespace {

// One generator feeds every choice, so a seed stands for a whole folder and its list. The order of
// the draws is part of that: adding, removing or moving one changes what follows, and a seed noted
// from an earlier failure then builds another folder.
class RandomFolder {
 public:
  explicit RandomFolder(unsigned seed) : random_(seed) {}

  ModelFolder messages() {
    // The folder is keyed by name, so a name drawn twice keeps only its last file and the folder
    // can hold fewer entries than count. A count of 0 gives an empty folder.
    ModelFolder folder;
    int count = between(0, 24);
    for (int i = 0; i < count; ++i) {
      std::string name = messageName();
      // About one entry in twenty is a directory that bears a message's name; of the others, one
      // in ten is read-only.
      if (chance(5)) {
        folder[name] = ModelFile{.bytes = "", .directory = true};
      } else {
        folder[name] = ModelFile{.bytes = messageContent(), .readOnly = chance(10)};
      }
    }
    return folder;
  }

  // Lines to plant in the list before the first scan; none for no list.
  std::vector<std::string> plantedLines(const ModelFolder& folder) {
    std::vector<std::string> lines;
    if (chance(50)) return lines;
    int count = between(1, 6);
    std::vector<std::string> existing;
    for (const auto& entry : folder)
      existing.push_back(entry.first);
    // Wildcards, paths that lead out of the folder or into "sub", the list's own name, and a
    // message that cannot exist, as numbers stop at 30. PropertyRound plants victim.msg and
    // sub/1.msg as the targets of two of the paths.
    static const std::vector<std::string> kOthers = {
        "*.msg",      "?.msg",          "1*.msg",      "*.txt",      "*.*",        "..\\victim.msg",
        "sub\\1.msg", "C:\\victim.msg", "/tmp/victim", "marked.dat", "MARKED.DAT", "99.msg"};
    for (int i = 0; i < count; ++i) {
      // The test for empty comes first because pick(0) would ask for a number between 0 and -1,
      // which the distribution does not allow.
      if (!existing.empty() && chance(50)) {
        lines.push_back(inAnyCase(existing[pick(existing.size())]));
      } else {
        lines.push_back(kOthers[pick(kOthers.size())]);
      }
    }
    return lines;
  }

 private:
  // Both ends are included, so pick takes one off the size, and chance(5) is true for 1 to 5 out
  // of 1 to 100.
  int between(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random_); }
  std::size_t pick(std::size_t size) { return static_cast<std::size_t>(between(0, int(size) - 1)); }
  bool chance(int percent) { return between(1, 100) <= percent; }

  std::string inAnyCase(std::string name) {
    // Letters are only ever raised, never lowered: "Msg" can become "MsG" but not "msg". The cast
    // to unsigned char is needed because toupper is undefined for other negative values.
    for (char& c : name) {
      if (chance(50)) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    return name;
  }

  // Numbers in a small range, so that names meet in other letter cases;
  // and names that are no message numbers.
  std::string messageName() {
    static const std::vector<std::string> kExtensions = {"msg", "MSG", "Msg", "mSg"};
    std::string extension = chance(90) ? kExtensions[pick(kExtensions.size())] : "txt";
    std::string number = std::to_string(between(1, 30));
    // Six names in ten are plain numbers. With 12 drawn, the first two cases give names like
    // "012.msg" and "12A7.msg".
    switch (between(0, 9)) {
      case 0:
        return "0" + number + "." + extension;
      case 1:
        return number + "A" + std::to_string(between(0, 9)) + "." + extension;
      case 2:
        return "123456789." + extension;
      case 3:
        return inAnyCase("note") + "." + extension;
      default:
        return number + "." + extension;
    }
  }

  std::string messageContent() {
    static const std::vector<std::string> kAddressees = {
        "AREAFIX", "areafix", "AreaFix Robot", " AREAFIX", "AREAFI", "Sysop", "aReAfIxX"};
    // 0x02 appears twice so that it is drawn twice as often as any other value in the list.
    static const std::vector<int> kAttributes = {0x00, 0x02, 0x02, 0x04, 0x06, 0x82, 0x03};
    // Counted from 0, a message cut to 186 bytes ends just before byte 186, and one of 187 bytes
    // just includes it.
    static const std::vector<std::size_t> kLengths = {0, 50, 100, 186, 187, 190, 400};
    std::string bytes;
    // One file in ten is pure noise of 0 to 300 bytes, returned before the cut below.
    if (chance(10)) {
      bytes.resize(static_cast<std::size_t>(between(0, 300)));
      for (char& c : bytes)
        c = static_cast<char>(between(0, 255));
      return bytes;
    }
    // The values in a braced list are evaluated from left to right, which keeps the order of these
    // draws fixed. Passed as plain function arguments, they could be drawn in another order by
    // another compiler.
    bytes = messageBytes({.from = "Sender " + std::to_string(between(1, 99)),
                          .to = kAddressees[pick(kAddressees.size())],
                          .attributeLow = static_cast<std::uint8_t>(
                              chance(80) ? kAttributes[pick(kAttributes.size())] : between(0, 255)),
                          .text = std::string(static_cast<std::size_t>(between(0, 200)), 'x')});
    // A length beyond the end keeps the whole message.
    return bytes.substr(0, kLengths[pick(kLengths.size())]);
  }

  std::mt19937 random_;
};

std::string joinedLines(const std::vector<std::string>& lines) {
  std::string bytes;
  for (const std::string& line : lines)
    bytes += line + "\r\n";
  return bytes;
}

// Text after the last CR LF is dropped, and a lone LF ends nothing: "a\r\nb" gives only "a". Empty
// lines are kept, so what joinedLines wrote comes back unchanged.
std::vector<std::string> splitLines(const std::string& bytes) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t end; (end = bytes.find("\r\n", start)) != std::string::npos; start = end + 2)
    lines.push_back(bytes.substr(start, end - start));
  return lines;
}

// Whole folders are too long to read in a failure message.
void expectSameFolder(const FolderSnapshot& actual, const FolderSnapshot& expected) {
  EXPECT_EQ(snapshotDifferences(actual, expected), "");
}

// One random folder in its own run folder, beside a message outside it and
// a sub-folder inside it that no run may touch.
class PropertyRound {
 public:
  PropertyRound(const std::filesystem::path& runFolder, unsigned seed)
      : run_(runFolder), netmail_(runFolder / "netmail"), random_(seed) {
    std::filesystem::create_directories(netmail_ / "sub");
    writeFile(run_ / "kordu.cfg", "netmail\r\n");
    writeFile(run_ / "victim.msg", messageBytes({.attributeLow = 0x02}));
    writeFile(netmail_ / "sub" / "1.msg", messageBytes({.attributeLow = 0x02}));
    // Taken before the random files are written, yet valid after every run, because a snapshot
    // does not look inside the "netmail" folder.
    outside_ = snapshotOf(run_);
    folder_ = random_.messages();
    for (const auto& [name, file] : folder_) {
      if (file.directory) {
        std::filesystem::create_directory(netmail_ / name);
        continue;
      }
      writeFile(netmail_ / name, file.bytes);
      // The file has to be written before it is made read-only.
      if (file.readOnly) makeReadOnly(netmail_ / name);
    }
    std::vector<std::string> planted = random_.plantedLines(folder_);
    if (!planted.empty()) {
      list_ = joinedLines(planted);
      writeFile(netmail_ / "marked.dat", list_);
    }
    hasList_ = !planted.empty();
  }

  void scan() {
    // The model goes first and moves folder_ and list_ on to the state expected after this scan;
    // the program then has to bring the real folder to the same state.
    ModelScan expected = modelScan(folder_, list_);
    // A list exists if there was one before or if this scan has something to add. A scan that
    // lists nothing must not create the file.
    hasList_ = hasList_ || !expected.listed.empty();
    std::vector<std::string> shown = splitLines(kordu({}).output);
    // A fatal failure leaves only this method, so the test loop checks HasFailure before it goes
    // on.
    ASSERT_FALSE(shown.empty());
    if (expected.updated > 0) {
      EXPECT_EQ(shown.back(), summary(expected.updated));
    } else {
      EXPECT_EQ(shown.back().find("Areafix messages updated"), std::string::npos) << shown.back();
    }
    expectFolderAsModelled();
  }

  void cleanup() {
    ModelCleanup expected = modelCleanup(folder_, splitLines(list_));
    std::vector<std::string> shown = splitLines(kordu({"KILL"}).output);
    ASSERT_FALSE(shown.empty());
    // A failed clean-up must end with the last line of the failure report, not with a total. With
    // no failure and no list, the last line is left unchecked.
    if (expected.failed) {
      EXPECT_EQ(shown.back(), failurePathLines("").back());
    } else if (hasList_) {
      EXPECT_EQ(shown.back(), total(expected.killed));
    }
    // The list is expected to be gone after every clean-up, a failed one included.
    hasList_ = false;
    list_.clear();
    expectFolderAsModelled();
  }

 private:
  ProgramResult kordu(std::vector<std::string> tail) {
    return runProgram({.arguments = std::move(tail), .workingDirectory = run_});
  }

  // The model does not know "sub" or the list file, so both are added to the expected folder here.
  // As a snapshot shows "sub" only as "<dir>", the message inside it is read separately.
  void expectFolderAsModelled() {
    FolderSnapshot expected;
    for (const auto& [name, file] : folder_)
      expected[name] = file.directory ? "<dir>" : file.bytes;
    expected["sub"] = "<dir>";
    if (hasList_) expected["marked.dat"] = list_;
    expectSameFolder(snapshotOf(netmail_), expected);
    EXPECT_EQ(snapshotOf(run_), outside_);
    EXPECT_EQ(readFile(netmail_ / "sub" / "1.msg"), messageBytes({.attributeLow = 0x02}));
  }

  std::filesystem::path run_;
  std::filesystem::path netmail_;
  RandomFolder random_;
  // folder_ and list_ hold the model's state and carry it from one step to the next; they are
  // never read back from the disk, so an error cannot slip into the expectations.
  ModelFolder folder_;
  std::string list_;
  bool hasList_ = false;
  FolderSnapshot outside_;
};

class Property : public TempDirTest {};

TEST_F(Property, ScanScanAndCleanupDoWhatTheModelSays) {
  for (const SeededRound& seeded : seededRounds("KORDU_PROPERTY", 40)) {
    // Stopping at the first bad folder leaves its seed as the only one reported.
    if (HasFailure()) break;
    SCOPED_TRACE(seeded.trace);
    unsigned seed = seeded.seed;
    PropertyRound round(dir / ("seed-" + std::to_string(seed)), seed);
    // The second scan starts from the files, markers and list that the first one left, and the
    // clean-up from what both left.
    for (const char* step : {"first scan", "second scan", "clean-up"}) {
      SCOPED_TRACE(step);
      if (std::string(step) == "clean-up") {
        round.cleanup();
      } else {
        round.scan();
      }
      // Once disk and model differ, later steps would only report the same difference again.
      if (HasFailure()) break;
    }
  }
}

}  // namespace
}  // namespace kordu::testing
