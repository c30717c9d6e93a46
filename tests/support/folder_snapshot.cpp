/*
 * Records a folder as a map from entry name to text, so that its state before and after some work
 * can be compared as a whole. One kind of record holds contents, the other adds entry kinds,
 * permission bits and link targets. Neither goes down into sub-folders.
 */
#include "support/folder_snapshot.h"

#include <cstdint>
#include <cstdio>
#include <set>

#include "support/files.h"

namespace kordu::testing {

FolderSnapshot snapshotOf(const std::filesystem::path& folder) {
  FolderSnapshot snapshot;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    std::string name = entry.path().filename().string();
    // Symbolic links are followed here, and one whose target is missing makes readFile throw.
    snapshot[name] = entry.is_directory() ? "<dir>" : readFile(entry.path());
  }
  return snapshot;
}

FolderFacts factsOf(const std::filesystem::path& folder) {
  namespace fs = std::filesystem;
  FolderFacts facts;
  for (const auto& entry : fs::directory_iterator(folder)) {
    fs::file_status status = entry.symlink_status();
    char mode[8];
    // The mask keeps the set-id and sticky bits besides the nine access bits: four octal digits,
    // which fit the buffer with their NUL.
    std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(status.permissions()) & 07777u);
    std::string& fact = facts[entry.path().filename().string()];
    if (fs::is_symlink(status)) {
      fact = "link to " + fs::read_symlink(entry.path()).string();
    } else if (fs::is_regular_file(status)) {
      fact = "file, mode " + std::string(mode) + ": " + readFile(entry.path());
    } else {
      fact = "other, mode " + std::string(mode);
    }
  }
  return facts;
}

namespace {

std::string describeFile(const FolderSnapshot& folder, const std::string& name) {
  auto file = folder.find(name);
  if (file == folder.end()) return "missing";
  const std::string& bytes = file->second;
  std::string text = std::to_string(bytes.size()) + " bytes";
  // Byte 186 exists only from 187 bytes on. The cast keeps values from 80h up from printing as
  // negative numbers.
  if (bytes.size() > 186) text += ", byte 186 = " + std::to_string(std::uint8_t(bytes[186]));
  return text;
}

}  // namespace

std::string snapshotDifferences(const FolderSnapshot& actual, const FolderSnapshot& expected) {
  // Names from both sides are gathered, so a file that only one snapshot holds is reported too.
  std::set<std::string> names;
  for (const auto* folder : {&actual, &expected}) {
    for (const auto& entry : *folder)
      names.insert(entry.first);
  }
  std::string text;
  for (const std::string& name : names) {
    auto got = actual.find(name), want = expected.find(name);
    // A file that differs elsewhere than in size or byte 186 still gets its line, with the same
    // description on both sides.
    if (got != actual.end() && want != expected.end() && got->second == want->second) continue;
    text += "  " + name + ": " + describeFile(actual, name) + ", expected " +
            describeFile(expected, name) + "\n";
  }
  return text;
}

std::string markedCopy(const std::string& before) {
  constexpr std::size_t kRecordLength = 187;
  std::string after = before;
  // A 100-byte message gains 87 zero bytes, while one of 190 bytes keeps its length.
  if (after.size() < kRecordLength) after.resize(kRecordLength, '\0');
  // The old value is replaced, not combined with the new bit.
  after[kRecordLength - 1] = '\x02';
  return after;
}

}  // namespace kordu::testing
