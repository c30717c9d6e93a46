#include "support/folder_snapshot.h"

#include "support/files.h"

namespace kordu::testing {

FolderSnapshot snapshotOf(const std::filesystem::path& folder) {
  FolderSnapshot snapshot;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    std::string name = entry.path().filename().string();
    snapshot[name] = entry.is_directory() ? "<dir>" : readFile(entry.path());
  }
  return snapshot;
}

std::string markedCopy(const std::string& before) {
  constexpr std::size_t kRecordLength = 187;
  std::string after = before;
  if (after.size() < kRecordLength) after.resize(kRecordLength, '\0');
  after[kRecordLength - 1] = '\x02';
  return after;
}

}  // namespace kordu::testing
