#include "runtime/host/host_path_resolution.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace kordu::runtime {
namespace {

// A folder on the way: an entry that is no folder is ENOTDIR.
class FolderProbe final : public HostProbe {
 public:
  int tryName(int atFolder, const char* name) override {
    struct stat facts;
    if (::fstatat(atFolder, name, &facts, 0) != 0) return errno;
    return S_ISDIR(facts.st_mode) ? 0 : ENOTDIR;
  }
};

// A descriptor of the folder at `hostPath`, or -1 when none can be had
// (the folder is then used by its path, as a probe judges it).
int openFolder(const std::string& hostPath) {
  int handle;
  do {
    handle = ::open(hostPath.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  } while (handle < 0 && errno == EINTR);
  return handle;
}

Text prefixKey(const DosPath& path, std::size_t count) {
  Text key{path.drive, ':'};
  for (std::size_t i = 0; i < count; ++i) {
    key += '\\';
    key += upperCase(path.components[i]);
  }
  return key;
}

Text lowerCase(std::string_view text) {
  Text result(text);
  for (char& c : result) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + ('a' - 'A'));
  }
  return result;
}

// The key of the folder that holds the last component, "C:\\FIDO" for
// C:\\FIDO\\12.MSG: the canonical text up to its last separator, which is
// what the keys of the folders on the way are built as. The canonical text
// ends with "\\" and the last component upper-cased, so its length tells
// where the key ends. Only for a path with a last component: the root has
// no folder that holds it.
std::string_view folderKey(const DosPath& path) {
  std::string_view canonical = path.canonical;
  return canonical.substr(0, canonical.size() - path.components.back().size() - 1);
}

DosError folderError(int errnoValue) {
  return errnoValue == ENOTDIR ? DosError::pathNotFound
                               : dosErrorOf(errnoValue, NamePart::folderOnTheWay);
}

}  // namespace

std::string joinHostPath(std::string_view folder, std::string_view name) {
  std::string path(folder);
  if (path.empty() || path.back() != '/') path += '/';
  path += name;
  return path;
}

HostPathResolver::~HostPathResolver() {
  drop(folders_.begin(), folders_.end());
}

// A scan asks for the folder of every message it opens: the folder found
// last is compared first, before the search of the folders known.
HostLookup HostPathResolver::resolveFolder(const DosPath& path) {
  if (path.drive != kOnlyDrive) return {DosError::pathNotFound, {}};
  if (path.components.size() < 2) return {DosError::none, "/"};
  std::string_view key = folderKey(path);
  if (recent_ == folders_.end() || recent_->first != key) {
    auto known = folders_.find(key);
    if (known == folders_.end()) return resolveUnknownFolder(path, key);
    recent_ = known;
  }
  return lookedUp(recent_->second);
}

// The caller's spelling of every folder exists most often: that is what the
// lookup picks at each step, and opening the whole path shows it.
HostLookup HostPathResolver::resolveUnknownFolder(const DosPath& path, std::string_view key) {
  const std::size_t count = path.components.size() - 1;
  std::string exact;
  for (std::size_t i = 0; i < count; ++i)
    exact = joinHostPath(exact, path.components[i]);
  int handle = openFolder(exact);
  if (handle < 0) {
    int probed = FolderProbe().tryName(AT_FDCWD, exact.c_str());
    if (probed == ENOENT) {
      HostLookup walked = walkFolders(path, count);
      if (walked.error != DosError::none) return walked;
      recent_ = folders_.find(key);
      return lookedUp(recent_->second);
    }
    if (probed != 0) return {folderError(probed), {}, AT_FDCWD, probed};
  }
  recent_ = folders_.emplace(key, KnownFolder{exact, handle}).first;
  return lookedUp(recent_->second);
}

HostLookup HostPathResolver::lookedUp(KnownFolder& known) {
  if (known.handle < 0) known.handle = openFolder(known.hostPath);
  return {DosError::none, known.hostPath, known.handle < 0 ? AT_FDCWD : known.handle};
}

HostLookup HostPathResolver::walkFolders(const DosPath& path, std::size_t count) {
  HostLookup folder{DosError::none, "/"};
  FolderProbe probe;
  for (std::size_t i = 0; i < count; ++i) {
    Text key = prefixKey(path, i + 1);
    auto known = folders_.find(key);
    if (known == folders_.end()) {
      Text name;
      HostStatus step = lookUp(folder, path.components[i], NamePart::folderOnTheWay, probe, name);
      if (step.error != DosError::none) return {step.error, {}, AT_FDCWD, step.hostErrno};
      known =
          folders_.emplace(std::move(key), KnownFolder{joinHostPath(folder.hostPath, name)}).first;
    }
    folder.hostPath = known->second.hostPath;
  }
  return folder;
}

HostStatus HostPathResolver::lookUp(const HostLookup& folder, std::string_view component,
                                    NamePart part, HostProbe& probe, Text& name) {
  auto failed = [part](int errnoValue) -> HostStatus {
    return {
        part == NamePart::folderOnTheWay ? folderError(errnoValue) : dosErrorOf(errnoValue, part),
        errnoValue};
  };
  auto tried = [&](std::string_view spelling) {
    name.clear();
    name.append(spelling);
    if (folder.folderHandle != AT_FDCWD) return probe.tryName(folder.folderHandle, name.c_str());
    return probe.tryName(AT_FDCWD, joinHostPath(folder.hostPath, name).c_str());
  };
  int probed = tried(component);
  if (probed == 0) return {};
  Text upper;
  if (probed == ENOENT) {
    upper = upperCase(component);
    if (upper != component) probed = tried(upper);
  }
  // A name that an index kept as a hint gave is confirmed by the probe; one
  // that is gone has the folder read afresh, once, and is looked for again.
  while (probed == ENOENT) {
    std::optional<Text> matching = firstCaseInsensitiveMatch(folder.hostPath, component, upper);
    if (!matching) return failed(ENOENT);
    bool fromHint = index_.isHint();
    probed = tried(*matching);
    if (!fromHint) break;
    if (probed == ENOENT) index_.build(folder.hostPath);
  }
  if (probed != 0) return failed(probed);
  return {};
}

// The first entry in byte order whose upper-cased name is `upper`, once the
// caller's and the upper-cased spelling are known to be missing: a mixed-case
// one from the index, which sorts before the all-lower-case spelling; else
// that spelling, which the probe then tries.
std::optional<Text> HostPathResolver::firstCaseInsensitiveMatch(std::string_view hostFolder,
                                                                std::string_view component,
                                                                const Text& upper) {
  if (std::optional<std::string_view> indexed = indexOf(hostFolder, component, upper).find(upper)) {
    if (*indexed == component) return std::nullopt;
    return Text(*indexed);
  }
  Text lower = lowerCase(component);
  if (lower == component || lower == upper) return std::nullopt;
  return lower;
}

// A hint that knows no match is no answer: only the folder read afresh can
// tell that the name is missing, or that a mixed-case one came meanwhile.
// Nor is one that gives the caller's spelling, which the probe just missed.
const FolderIndex& HostPathResolver::indexOf(std::string_view hostFolder,
                                             std::string_view component, std::string_view upper) {
  if (index_.folder() != hostFolder) index_.build(hostFolder);
  if (index_.isHint()) {
    std::optional<std::string_view> hinted = index_.find(upper);
    if (!hinted || *hinted == component) index_.build(hostFolder);
  }
  return index_;
}

void HostPathResolver::noteCreated(const DosPath& path, std::string_view hostFolder,
                                   std::string_view hostName) {
  forgetFoldersNamed(path, hostName);
  if (index_.folder() == hostFolder) index_.insert(hostName);
}

void HostPathResolver::noteRemoved(const DosPath& path, std::string_view hostFolder,
                                   std::string_view hostName) {
  forgetFoldersNamed(path, hostName);
  if (index_.folder() == hostFolder) index_.erase(hostName);
}

// A new or vanished entry can change what a folder name in its place
// resolves to; no other remembered folder is affected.
void HostPathResolver::forgetFoldersNamed(const DosPath& path, std::string_view hostName) {
  Text& key = keyBuffer_;
  key.assign(folderKey(path));
  key += '\\';
  appendUpperCase(key, hostName);
  if (auto named = folders_.find(key); named != folders_.end()) drop(named, std::next(named));
  // The folders inside it: their keys go on with "\", and "]" is the next byte.
  key += '\\';
  auto first = folders_.lower_bound(key);
  key.back() = ']';
  drop(first, folders_.lower_bound(key));
}

// The folder asked for last stays remembered unless it goes: deleting a
// file in it forgets no folder.
void HostPathResolver::drop(KnownFolders::iterator first, KnownFolders::iterator last) {
  for (auto folder = first; folder != last; ++folder) {
    if (folder == recent_) recent_ = folders_.end();
    if (folder->second.handle >= 0) ::close(folder->second.handle);
  }
  folders_.erase(first, last);
}

void HostPathResolver::forget() {
  drop(folders_.begin(), folders_.end());
  index_.clear();
}

// The folders are resolved again; the index stays as a hint that each
// lookup confirms (lookUp()).
void HostPathResolver::distrust() {
  drop(folders_.begin(), folders_.end());
  index_.keepAsHint();
}

}  // namespace kordu::runtime
