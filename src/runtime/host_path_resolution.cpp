#include "runtime/host_path_resolution.h"

#include <sys/stat.h>

#include <cerrno>

namespace kordu::runtime {
namespace {

int probeFolder(const std::string& hostPath) {
  struct stat facts;
  if (::stat(hostPath.c_str(), &facts) != 0) return errno;
  return S_ISDIR(facts.st_mode) ? 0 : ENOTDIR;
}

Text prefixKey(const DosPath& path, std::size_t count) {
  Text key{path.drive, ':'};
  for (std::size_t i = 0; i < count; ++i) {
    key += '\\';
    key += upperCase(path.components[i]);
  }
  return key;
}

// The key of the folder that holds the last component, "C:\\FIDO" for
// C:\\FIDO\\12.MSG: the canonical text up to its last separator, which is
// what prefixKey() builds for all components but the last.
std::string_view folderKey(const DosPath& path) {
  std::string_view canonical = path.canonical;
  return canonical.substr(0, canonical.rfind('\\'));
}

Text lowerCase(std::string_view text) {
  Text result(text);
  for (char& c : result) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + ('a' - 'A'));
  }
  return result;
}

DosError folderError(int errnoValue) {
  return errnoValue == ENOTDIR ? DosError::pathNotFound
                               : dosErrorOf(errnoValue, NamePart::folderOnTheWay);
}

}  // namespace

std::string joinHostPath(const std::string& folder, std::string_view name) {
  std::string path = folder;
  if (path.empty() || path.back() != '/') path += '/';
  path += name;
  return path;
}

HostLookup HostPathResolver::resolveFolder(const DosPath& path) {
  if (path.drive != kOnlyDrive) return {DosError::pathNotFound, {}};
  std::size_t count = path.components.empty() ? 0 : path.components.size() - 1;
  if (count == 0) return {DosError::none, "/"};
  std::string_view key = folderKey(path);
  if (auto known = folders_.find(key); known != folders_.end())
    return {DosError::none, known->second};
  // The caller's spelling of every folder exists: that is what the lookup
  // picks at each step, and one call shows it.
  std::string exact;
  for (std::size_t i = 0; i < count; ++i)
    exact = joinHostPath(exact, path.components[i]);
  int probed = probeFolder(exact);
  if (probed == ENOENT) return walkFolders(path, count);
  if (probed != 0) return {folderError(probed), {}};
  folders_.emplace(key, exact);
  return {DosError::none, exact};
}

HostLookup HostPathResolver::walkFolders(const DosPath& path, std::size_t count) {
  std::string hostFolder = "/";
  for (std::size_t i = 0; i < count; ++i) {
    Text key = prefixKey(path, i + 1);
    if (auto known = folders_.find(key); known != folders_.end()) {
      hostFolder = known->second;
      continue;
    }
    HostLookup step = lookUp(hostFolder, path.components[i], NamePart::folderOnTheWay, probeFolder);
    if (step.error != DosError::none) return step;
    hostFolder = step.hostPath;
    folders_[key] = hostFolder;
  }
  return {DosError::none, hostFolder};
}

HostLookup HostPathResolver::lookUp(const std::string& hostFolder, std::string_view component,
                                    NamePart part, const HostProbe& probe) {
  auto failed = [part](int errnoValue) -> HostLookup {
    return {
        part == NamePart::folderOnTheWay ? folderError(errnoValue) : dosErrorOf(errnoValue, part),
        {}};
  };
  std::string candidate = joinHostPath(hostFolder, component);
  int probed = probe(candidate);
  if (probed == 0) return {DosError::none, candidate};
  Text upper = upperCase(component);
  if (probed == ENOENT && upper != component) {
    candidate = joinHostPath(hostFolder, upper);
    probed = probe(candidate);
  }
  if (probed == ENOENT) {
    std::optional<Text> matching = firstCaseInsensitiveMatch(hostFolder, component, upper);
    if (!matching) return failed(ENOENT);
    candidate = joinHostPath(hostFolder, *matching);
    probed = probe(candidate);
  }
  if (probed != 0) return failed(probed);
  return {DosError::none, candidate};
}

// The first entry in byte order whose upper-cased name is `upper`, once the
// caller's and the upper-cased spelling are known to be missing: a mixed-case
// one from the index, which sorts before the all-lower-case spelling; else
// that spelling, which the probe then tries.
std::optional<Text> HostPathResolver::firstCaseInsensitiveMatch(const std::string& hostFolder,
                                                                std::string_view component,
                                                                const Text& upper) {
  if (std::optional<std::string_view> indexed = indexOf(hostFolder).find(upper)) {
    if (*indexed == component) return std::nullopt;
    return Text(*indexed);
  }
  Text lower = lowerCase(component);
  if (lower == component || lower == upper) return std::nullopt;
  return lower;
}

const FolderIndex& HostPathResolver::indexOf(const std::string& hostFolder) {
  if (index_.folder() != hostFolder) index_.build(hostFolder);
  return index_;
}

void HostPathResolver::noteCreated(const DosPath& path, const std::string& hostFolder,
                                   std::string_view hostName) {
  forgetFoldersNamed(path, hostName);
  if (index_.folder() == hostFolder) index_.insert(hostName);
}

void HostPathResolver::noteRemoved(const DosPath& path, const std::string& hostFolder,
                                   std::string_view hostName) {
  forgetFoldersNamed(path, hostName);
  if (index_.folder() == hostFolder) index_.erase(hostName);
}

// A new or vanished entry can change what a folder name in its place
// resolves to; no other remembered folder is affected.
void HostPathResolver::forgetFoldersNamed(const DosPath& path, std::string_view hostName) {
  Text key = Text(folderKey(path)) + '\\' + upperCase(hostName);
  folders_.erase(key);
  // The folders inside it: their keys go on with "\", and "]" is the next byte.
  folders_.erase(folders_.lower_bound(key + '\\'), folders_.lower_bound(key + ']'));
}

void HostPathResolver::forget() {
  folders_.clear();
  index_.clear();
}

}  // namespace kordu::runtime
