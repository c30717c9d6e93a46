// Every include of the product points down its layers: a folder may include
// its own headers and those of the folders that ARCHITECTURE.md draws below it
// on its lines, never one above or beside it. Each folder's library links
// exactly the layers that its sources include from, so that what the build
// allows is what the includes show, and ARCHITECTURE.md lists those links as
// they are. The CMakeLists.txt files and ARCHITECTURE.md are read as text.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

using Folders = std::set<std::string>;

// Each set is written out in full, because the tests look a folder up in its own row and follow no
// chain: scan names runtime/base itself although common already does. A folder's own name is
// absent, as EveryIncludePointsDown allows it apart. The keys also drive layerLibraries(), so a
// new folder of sources needs a row here, an add_library() in its CMakeLists.txt and a row in
// ARCHITECTURE.md.
const std::map<std::string, Folders> kMayInclude = {
    {"runtime/base", {}},
    {"runtime/signals", {}},
    {"runtime/dos", {"runtime/base"}},
    {"runtime/host", {"runtime/dos", "runtime/base"}},
    {"runtime/channels", {"runtime/host", "runtime/dos", "runtime/base"}},
    {"runtime/screen", {"runtime/signals", "runtime/base"}},
    {"runtime/run",
     {"runtime/channels", "runtime/screen", "runtime/signals", "runtime/host", "runtime/dos",
      "runtime/base"}},
    {"formats", {"runtime/channels", "runtime/host", "runtime/dos", "runtime/base"}},
    {"common",
     {"runtime/run", "runtime/channels", "runtime/screen", "runtime/signals", "runtime/host",
      "runtime/dos", "runtime/base"}},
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

const fs::path kProjectRoot = KORDU_SOURCE_DIR;
// Must stay below kProjectRoot: constants of one source file are initialized in the order of their
// definitions, and this one reads the other.
const fs::path kSourceRoot = kProjectRoot / "src";

struct Include {
  std::string file;
  int line;
  std::string folder;  // of the included header
};

// Reads the file as text, without a preprocessor, so an include inside an inactive #if counts too.
// The pattern takes quoted includes and captures up to the last slash:
// "runtime/base/byte_search.h" gives runtime/base. Angle brackets and quoted names without a slash
// do not match.
std::vector<Include> projectIncludes(const fs::path& file) {
  static const std::regex kInclude(R"re(^\s*#\s*include\s*"([^"]+)/[^/"]+")re");
  std::vector<Include> includes;
  std::ifstream in(file);
  std::string text;
  for (int line = 1; std::getline(in, text); ++line) {
    std::smatch match;
    if (std::regex_search(text, match, kInclude))
      includes.push_back({fs::relative(file, kSourceRoot).string(), line, match[1]});
  }
  return includes;
}

// generic_string() writes forward slashes on every platform, as the keys of kMayInclude have them.
// A file directly in src/ gives ".", which is no key, so EveryIncludePointsDown stops at it.
std::string folderOf(const fs::path& file) {
  return fs::relative(file.parent_path(), kSourceRoot).generic_string();
}

bool isSource(const fs::path& file) {
  return file.extension() == ".h" || file.extension() == ".cpp";
}

// The includes of every source below src/, by the folder that holds it.
std::map<std::string, std::vector<Include>> includesByFolder() {
  std::map<std::string, std::vector<Include>> byFolder;
  for (const auto& entry : fs::recursive_directory_iterator(kSourceRoot)) {
    if (!isSource(entry.path())) continue;
    std::vector<Include>& includes = byFolder[folderOf(entry.path())];
    for (Include& include : projectIncludes(entry.path()))
      includes.push_back(std::move(include));
  }
  return byFolder;
}

// A missing or unreadable file gives an empty string and no error; for a CMakeLists.txt the
// library then has no name, which the link test reports.
std::string textOf(const fs::path& file) {
  std::ifstream in(file);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// What a folder's CMakeLists.txt says: the library it makes and the targets
// that library links.
struct FolderLibrary {
  std::string target;
  std::set<std::string> links;
};

// Takes the first add_library() name and gathers the links from each target_link_libraries() call
// for that name, so several calls add up. A call may span lines, since [^)]* also matches line
// breaks. With the target a, "target_link_libraries(a PUBLIC b PRIVATE c)" gives {b, c}.
FolderLibrary libraryOf(const std::string& folder) {
  static const std::regex kAddLibrary(R"re(add_library\s*\(\s*([A-Za-z0-9_-]+))re");
  static const std::regex kLinks(R"re(target_link_libraries\s*\(\s*([A-Za-z0-9_-]+)([^)]*)\))re");
  static const std::set<std::string> kScopes = {"PUBLIC", "PRIVATE", "INTERFACE"};
  const std::string text = textOf(kSourceRoot / folder / "CMakeLists.txt");
  FolderLibrary library;
  std::smatch match;
  if (std::regex_search(text, match, kAddLibrary)) library.target = match[1];
  for (auto it = std::sregex_iterator(text.begin(), text.end(), kLinks);
       it != std::sregex_iterator(); ++it) {
    if ((*it)[1] != library.target) continue;
    std::istringstream words((*it)[2].str());
    for (std::string word; words >> word;) {
      if (!kScopes.contains(word)) library.links.insert(word);
    }
  }
  return library;
}

// Every layer's library, and the layers that each links (targets that are
// no layer's, such as the warnings, left out).
struct Libraries {
  std::map<std::string, std::string> targetOf;  // by folder
  std::map<std::string, Folders> linkedLayers;  // by folder

  std::string targetName(const std::string& folder) const {
    auto found = targetOf.find(folder);
    return found == targetOf.end() ? "no layer's library" : found->second;
  }
};

// Works in two passes, because a link can be traced to its folder only once the target names are
// known: app comes first in the map's order and may link libraries of folders that follow it.
Libraries layerLibraries() {
  std::map<std::string, FolderLibrary> byFolder;
  std::map<std::string, std::string> folderOfTarget;
  for (const auto& [folder, below] : kMayInclude) {
    byFolder[folder] = libraryOf(folder);
    folderOfTarget[byFolder[folder].target] = folder;
  }
  Libraries libraries;
  for (const auto& [folder, library] : byFolder) {
    libraries.targetOf[folder] = library.target;
    // Made before the links are looked at, so that a layer linking no other layer still has an
    // entry for the at() calls and loops of the tests.
    Folders& linked = libraries.linkedLayers[folder];
    for (const std::string& target : library.links) {
      auto layer = folderOfTarget.find(target);
      if (layer != folderOfTarget.end()) linked.insert(layer->second);
    }
  }
  return libraries;
}

// The layers that a folder's sources include from, with the first include
// of each.
std::map<std::string, Include> includedLayers(const std::string& folder,
                                              const std::vector<Include>& includes) {
  std::map<std::string, Include> layers;
  for (const Include& include : includes) {
    // emplace() leaves an existing entry alone, which is what keeps the first include of each
    // layer.
    if (include.folder != folder) layers.emplace(include.folder, include);
  }
  return layers;
}

// The table of ARCHITECTURE.md whose header is kLinksTableHeader: per row the
// folder, and the folders in backticks of the second column.
constexpr const char* kLinksTableHeader = "| folder | includes from, and links |";

// Finds the header by exact comparison, then reads on until a line does not begin with a bar. The
// header and the separator row begin with one but fail kRow, so they are skipped. A row for
// src/runtime/dos with src/runtime/base in its second column gives runtime/dos the set
// {runtime/base}.
std::map<std::string, Folders> documentedLinks() {
  static const std::regex kRow(R"re(^\| `src/([^`]+)` \|(.*)\|\s*$)re");
  static const std::regex kFolder(R"re(`src/([^`]+)`)re");
  std::ifstream in(kProjectRoot / "ARCHITECTURE.md");
  std::map<std::string, Folders> links;
  bool inTable = false;
  for (std::string line; std::getline(in, line);) {
    if (line == kLinksTableHeader) inTable = true;
    if (!inTable) continue;
    if (line.empty() || line.front() != '|') break;
    std::smatch row;
    if (!std::regex_match(line, row, kRow)) continue;
    const std::string cell = row[2];
    // Creates the entry even when the second column names no folder, so a layer without links
    // differs from one whose row is absent.
    Folders& linked = links[row[1]];
    for (auto it = std::sregex_iterator(cell.begin(), cell.end(), kFolder);
         it != std::sregex_iterator(); ++it)
      linked.insert((*it)[1]);
  }
  return links;
}

TEST(Layering, EveryIncludePointsDown) {
  int filesRead = 0;
  for (const auto& entry : fs::recursive_directory_iterator(kSourceRoot)) {
    if (!isSource(entry.path())) continue;
    ++filesRead;
    std::string folder = folderOf(entry.path());
    auto rule = kMayInclude.find(folder);
    // ASSERT ends the test here, so that rule is not dereferenced at end() below.
    ASSERT_NE(rule, kMayInclude.end()) << folder << " is no layer of the table";
    for (const Include& include : projectIncludes(entry.path())) {
      bool allowed = include.folder == folder || rule->second.contains(include.folder);
      EXPECT_TRUE(allowed) << include.file << ":" << include.line << " includes from "
                           << include.folder << ", which is not below " << folder;
    }
  }
  // Without this, a source root that holds no sources would pass, as the loop would have checked
  // nothing.
  EXPECT_GT(filesRead, 0) << "no sources under " << kSourceRoot;
}

// Compares in both directions. A link to formats that no include of the layer needs fails in the
// first loop; an include from formats without the link fails in the second.
TEST(Layering, EachLayerLinksExactlyTheLayersItIncludesFrom) {
  const Libraries libraries = layerLibraries();
  auto includes = includesByFolder();
  for (const auto& [folder, below] : kMayInclude) {
    SCOPED_TRACE(folder);
    const std::string& target = libraries.targetOf.at(folder);
    ASSERT_FALSE(target.empty()) << "src/" << folder << "/CMakeLists.txt makes no library";
    const Folders& linked = libraries.linkedLayers.at(folder);
    const auto included = includedLayers(folder, includes[folder]);
    for (const std::string& layer : linked) {
      EXPECT_TRUE(included.contains(layer))
          << target << " links " << libraries.targetName(layer) << ", but no source of src/"
          << folder << " includes from " << layer;
    }
    for (const auto& [layer, include] : included) {
      EXPECT_TRUE(linked.contains(layer))
          << include.file << ":" << include.line << " includes from " << layer << ", but " << target
          << " does not link " << libraries.targetName(layer);
    }
  }
}

// Compares the document with the CMake links; the test above ties those to the includes. The
// second loop finds rows for folders that are no layer, which the first, walking the layers,
// cannot see.
TEST(Layering, ArchitectureListsTheLinksOfEveryLayer) {
  const Libraries libraries = layerLibraries();
  const std::map<std::string, Folders> documented = documentedLinks();
  ASSERT_FALSE(documented.empty()) << "ARCHITECTURE.md has no table headed " << kLinksTableHeader;
  for (const auto& [folder, linked] : libraries.linkedLayers) {
    SCOPED_TRACE(folder);
    auto row = documented.find(folder);
    ASSERT_NE(row, documented.end()) << "ARCHITECTURE.md lists no links of src/" << folder;
    EXPECT_EQ(row->second, linked) << "ARCHITECTURE.md's links of src/" << folder
                                   << " are not those of " << libraries.targetName(folder);
  }
  for (const auto& [folder, linked] : documented) {
    EXPECT_TRUE(libraries.linkedLayers.contains(folder))
        << "ARCHITECTURE.md lists links of src/" << folder << ", which is no layer";
  }
}

}  // namespace
