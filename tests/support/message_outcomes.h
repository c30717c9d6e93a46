// What a run must have left of each message: byte for byte as before,
// marked by the scan, or gone.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "support/folder_snapshot.h"

namespace kordu::testing {

enum class After { unchanged, marked, gone };

struct MessageOutcome {
  std::string name;
  After after;
};

// Checks each message of `folder` against its bytes in `before`.
void expectMessages(const std::filesystem::path& folder, const FolderSnapshot& before,
                    const std::vector<MessageOutcome>& outcomes);

}  // namespace kordu::testing
