// Every include of the product points down its layers: a folder may include
// its own headers and those of the folders below it, never one above or
// beside it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

const std::map<std::string, std::set<std::string>> kMayInclude = {
    {"runtime/base", {}},
    {"runtime/signals", {"runtime/base"}},
    {"runtime/dos", {"runtime/base"}},
    {"runtime/host", {"runtime/dos", "runtime/base"}},
    {"runtime/channels", {"runtime/host", "runtime/dos", "runtime/base"}},
    {"runtime/screen", {"runtime/signals", "runtime/base"}},
    {"runtime/run",
     {"runtime/channels", "runtime/screen", "runtime/signals", "runtime/host", "runtime/dos",
      "runtime/base"}},
    {"formats",
     {"runtime/run", "runtime/channels", "runtime/screen", "runtime/signals", "runtime/host",
      "runtime/dos", "runtime/base"}},
    {"common",
     {"formats", "runtime/run", "runtime/channels", "runtime/screen", "runtime/signals",
      "runtime/host", "runtime/dos", "runtime/base"}},
    {"scan",
     {"common", "formats", "runtime/run", "runtime/channels", "runtime/screen", "runtime/signals",
      "runtime/host", "runtime/dos", "runtime/base"}},
    {"cleanup",
     {"common", "formats", "runtime/run", "runtime/channels", "runtime/screen", "runtime/signals",
      "runtime/host", "runtime/dos", "runtime/base"}},
    {"app",
     {"scan", "cleanup", "common", "formats", "runtime/run", "runtime/channels", "runtime/screen",
      "runtime/signals", "runtime/host", "runtime/dos", "runtime/base"}},
    {"command", {"runtime/host", "runtime/dos", "runtime/base"}},
};

struct Include {
  std::string file;
  int line;
  std::string folder;  // of the included header
};

std::vector<Include> projectIncludes(const fs::path& file, const fs::path& sourceRoot) {
  static const std::regex kInclude(R"re(^\s*#\s*include\s*"([^"]+)/[^/"]+")re");
  std::vector<Include> includes;
  std::ifstream in(file);
  std::string text;
  for (int line = 1; std::getline(in, text); ++line) {
    std::smatch match;
    if (std::regex_search(text, match, kInclude))
      includes.push_back({fs::relative(file, sourceRoot).string(), line, match[1]});
  }
  return includes;
}

std::string folderOf(const fs::path& file, const fs::path& sourceRoot) {
  return fs::relative(file.parent_path(), sourceRoot).generic_string();
}

TEST(Layering, EveryIncludePointsDown) {
  const fs::path sourceRoot = fs::path(KORDU_SOURCE_DIR) / "src";
  int filesRead = 0;
  for (const auto& entry : fs::recursive_directory_iterator(sourceRoot)) {
    auto extension = entry.path().extension();
    if (extension != ".h" && extension != ".cpp") continue;
    ++filesRead;
    std::string folder = folderOf(entry.path(), sourceRoot);
    auto rule = kMayInclude.find(folder);
    ASSERT_NE(rule, kMayInclude.end()) << folder << " is no layer of the table";
    for (const Include& include : projectIncludes(entry.path(), sourceRoot)) {
      bool allowed = include.folder == folder || rule->second.contains(include.folder);
      EXPECT_TRUE(allowed) << include.file << ":" << include.line << " includes from "
                           << include.folder << ", which is not below " << folder;
    }
  }
  EXPECT_GT(filesRead, 0) << "no sources under " << sourceRoot;
}

}  // namespace
