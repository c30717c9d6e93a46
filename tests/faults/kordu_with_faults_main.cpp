// kordu with the host faults that KORDU_INJECTED_FAULTS names (see
// parseFaults() in fault_plan.h), for end-to-end tests. KORDU_FOLDER_LOCK_PATIENCE_MS,
// when set, shortens the wait for a message folder that another run holds,
// so that a test sees the run give up. Exits 2 when either is malformed.
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <span>
#include <string_view>

#include "app/entry.h"
#include "support/injected_host_files.h"

namespace {

// Whole milliseconds, nothing else; nullopt for anything but that.
std::optional<std::chrono::milliseconds> millisecondsIn(std::string_view text) {
  long long milliseconds = 0;
  auto [end, problem] = std::from_chars(text.data(), text.data() + text.size(), milliseconds);
  if (problem != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return std::chrono::milliseconds(milliseconds);
}

}  // namespace

int main(int argc, char** argv) {
  const char* plan = std::getenv("KORDU_INJECTED_FAULTS");
  auto faults = kordu::testing::parseFaults(plan ? plan : "");
  if (!faults) {
    std::fprintf(stderr, "malformed KORDU_INJECTED_FAULTS: %s\n", plan);
    return 2;
  }
  kordu::testing::InjectedHostFiles files(std::move(*faults));
  if (const char* patience = std::getenv("KORDU_FOLDER_LOCK_PATIENCE_MS")) {
    auto limit = millisecondsIn(patience);
    if (!limit) {
      std::fprintf(stderr, "malformed KORDU_FOLDER_LOCK_PATIENCE_MS: %s\n", patience);
      return 2;
    }
    files.shortenFolderLockPatience(*limit);
  }
  return kordu::app::runKordu(std::span<char* const>(argv + 1, argc > 0 ? argc - 1 : 0), files,
                              files);
}
