/*
 * Replays scans and clean-ups on an in-memory map of files, so that a test can compare the outcome
 * with a real run. A scan sorts the listing, turns each numeric name into a message name and then
 * skips, deletes or marks that message, adding marked names to the list. A clean-up takes list
 * lines in order, deletes by wildcard or by name, and stops at the first line that fails. Both
 * change the caller's folder in place, and what was deleted before a failure stays deleted.
 */
#include "support/netmail_model.h"

#include <algorithm>
#include <regex>

#include "support/folder_snapshot.h"

namespace kordu::testing {
namespace {

constexpr std::size_t kRecordLength = 187;
constexpr std::size_t kToOffset = 36;
// The attribute byte is the last of the 187, so a record of that length holds everything the two
// message tests read.
constexpr std::size_t kAttributeOffset = 186;
const std::string kListName = "marked.dat";

std::string upper(std::string text) {
  for (char& c : text) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return text;
}

struct ShortName {
  std::string base;
  std::string extension;
};

ShortName split(const std::string& name) {
  // The first dot separates. "12" and "12." both come out with an empty extension, so a caller
  // that must tell them apart has to look for the dot itself.
  std::size_t dot = name.find('.');
  if (dot == std::string::npos) return {name, ""};
  return {name.substr(0, dot), name.substr(dot + 1)};
}

std::string record(const std::string& bytes) {
  std::string start = bytes.substr(0, kRecordLength);
  // Padding keeps the fixed offsets valid for short files. An empty message becomes 187 NULs and
  // is neither a request nor marked.
  start.resize(kRecordLength, '\0');
  return start;
}

bool isRequest(const std::string& bytes) {
  return upper(record(bytes).substr(kToOffset, 7)) == "AREAFIX";
}

bool carriesMarker(const std::string& bytes) {
  // The whole byte has to equal 2; a byte of 3, which also has that bit set, does not count as
  // marked.
  return record(bytes)[kAttributeOffset] == '\x02';
}

// The DOS order of listings and deletions: by upper-cased name, then by name.
bool dosOrder(const std::string& left, const std::string& right) {
  std::string a = upper(left), b = upper(right);
  // The second comparison settles names that differ only in case: "A.MSG" comes before "a.msg", so
  // the order never depends on the sort.
  return a != b ? a < b : left < right;
}

std::vector<std::string> listingOf(const ModelFolder& folder) {
  std::vector<std::string> names;
  for (const auto& [name, file] : folder) {
    // Directories are listed too; scanMessage leaves them alone later.
    if (fitsShortName(name) && upper(split(name).extension) == "MSG") names.push_back(name);
  }
  std::sort(names.begin(), names.end(), dosOrder);
  return names;
}

// The message file name that a listed host name gives, if it is a number.
std::optional<std::string> messageFileName(const std::string& hostName) {
  std::string base = upper(split(hostName).base);
  static const std::regex number("[1-9][0-9]{0,7}");
  // A leading zero or a ninth digit rules a name out, so "012.msg" is passed over. "12.MSG" and
  // "12.msg" both give "12.msg".
  if (!std::regex_match(base, number)) return std::nullopt;
  return base + ".msg";
}

// One taken listing line of a scan.
void scanMessage(ModelFolder& folder, const std::string& name, std::vector<std::string>& marked,
                 ModelScan& scan, std::string& list) {
  // The same file listed twice (host names that differ only in case) was
  // marked by this scan already and stays as it is.
  if (std::find(marked.begin(), marked.end(), name) != marked.end()) return;
  std::optional<std::string> host = resolveName(folder, name);
  if (!host) {
    folder[name] = ModelFile{};  // opening creates a missing message empty
    return;
  }
  ModelFile& file = folder.at(*host);
  if (file.directory || !isRequest(file.bytes)) return;
  if (carriesMarker(file.bytes)) {
    // A read-only processed message stays and the scan goes on, whereas in a clean-up the same
    // file is a failure.
    if (!file.readOnly) folder.erase(*host);
    return;
  }
  if (file.readOnly) return;
  file.bytes = markedCopy(file.bytes);
  // The count, the listed names and the list text grow together, so updated equals the size of
  // listed. The list is only appended to, which keeps entries from earlier scans.
  scan.updated += 1;
  scan.listed.push_back(name);
  list += name + "\r\n";
  marked.push_back(name);
}

bool hasWildcards(const std::string& line) {
  return line.find_first_of("*?") != std::string::npos;
}

// False when the deletion fails and the failure path takes over.
bool killMatches(ModelFolder& folder, const std::string& pattern, ModelCleanup& cleanup) {
  std::vector<std::string> matches;
  for (const auto& [name, file] : folder) {
    if (!file.directory && fitsShortName(name) && matchesPattern(pattern, name))
      matches.push_back(name);
  }
  // The list is not in folder but can still match, as it does for "*.*" or "*.dat", so it is added
  // by hand.
  if (matchesPattern(pattern, kListName)) matches.push_back(kListName);
  if (matches.empty()) return true;
  std::sort(matches.begin(), matches.end(), dosOrder);
  for (const std::string& name : matches) {
    // The list's name is tested first, since at() would throw for it. Sorting decides what is lost
    // before a failure: "*.*" on "12.msg" and "zz.txt" erases "12.msg", fails at "marked.dat" and
    // leaves "zz.txt".
    if (name == kListName || folder.at(name).readOnly) return false;  // 55 open, 75 read-only
    folder.erase(name);
  }
  // One wildcard line adds one, however many files it deleted.
  cleanup.killed += 1;
  return true;
}

bool killNamed(ModelFolder& folder, const std::string& line, ModelCleanup& cleanup) {
  // The list joins the lookup in a copy, so that a line such as "MARKED.DAT" resolves to it while
  // folder stays unchanged. Any other name found comes from folder, so the at() below cannot
  // throw.
  ModelFolder withList = folder;
  withList[kListName] = ModelFile{};
  std::optional<std::string> host = resolveName(withList, line);
  if (!host || *host == kListName) return true;  // gone, or the list: no processed request
  const ModelFile& file = folder.at(*host);
  if (file.directory || !isRequest(file.bytes) || !carriesMarker(file.bytes)) return true;
  if (file.readOnly) return false;
  folder.erase(*host);
  cleanup.killed += 1;
  return true;
}

}  // namespace

bool fitsShortName(const std::string& hostName) {
  if (std::count(hostName.begin(), hostName.end(), '.') > 1) return false;
  ShortName name = split(hostName);
  bool endsInDot = hostName.find('.') != std::string::npos && name.extension.empty();
  return !name.base.empty() && !endsInDot && name.base.size() <= 8 && name.extension.size() <= 3;
}

std::optional<std::string> resolveName(const ModelFolder& folder, const std::string& name) {
  if (folder.count(name)) return name;
  if (folder.count(upper(name))) return upper(name);
  for (const auto& [hostName, file] : folder) {
    if (upper(hostName) == upper(name)) return hostName;
  }
  return std::nullopt;
}

bool matchesPattern(const std::string& pattern, const std::string& name) {
  auto field = [](const std::string& text, std::size_t width, bool isPattern) {
    std::string padded(width, ' ');
    for (std::size_t i = 0; i < width && i < text.size(); ++i) {
      if (isPattern && text[i] == '*') {
        std::fill(padded.begin() + static_cast<std::ptrdiff_t>(i), padded.end(), '?');
        break;
      }
      padded[i] = upper(std::string(1, text[i]))[0];
    }
    return padded;
  };
  ShortName wanted = split(pattern), candidate = split(name);
  std::string fields = field(wanted.base, 8, true) + field(wanted.extension, 3, true);
  std::string names = field(candidate.base, 8, false) + field(candidate.extension, 3, false);
  for (std::size_t i = 0; i < fields.size(); ++i) {
    // A "?" also accepts the padding blanks, so "12?.msg" matches "12.msg".
    if (fields[i] != '?' && fields[i] != names[i]) return false;
  }
  return true;
}

ModelScan modelScan(ModelFolder& folder, std::string& list) {
  ModelScan scan;
  std::vector<std::string> marked;
  // The listing is a copy of the names made before the first change, so erasing files does not
  // disturb this loop.
  for (const std::string& listed : listingOf(folder)) {
    if (std::optional<std::string> name = messageFileName(listed))
      scanMessage(folder, *name, marked, scan, list);
  }
  return scan;
}

ModelCleanup modelCleanup(ModelFolder& folder, const std::vector<std::string>& listLines) {
  ModelCleanup cleanup;
  for (const std::string& line : listLines) {
    bool leavesFolder = line.find_first_of("\\/:") != std::string::npos;
    // A line with a folder or drive part fails before anything is looked up. An empty line
    // resolves to no file and counts as done.
    bool done = !leavesFolder && (hasWildcards(line) ? killMatches(folder, line, cleanup)
                                                     : killNamed(folder, line, cleanup));
    if (!done) {
      cleanup.failed = true;
      return cleanup;
    }
  }
  return cleanup;
}

}  // namespace kordu::testing
