#include "runtime/dos/dos_path.h"

#include <algorithm>
#include <optional>

#include "runtime/base/byte_set.h"

namespace kordu::runtime {
namespace {

// Also every byte below 20h.
constexpr ByteSet kForbiddenCharacters("\"+,:;<=>[]|", true);
// The bytes that a name's judgement looks at: one look-up per character
// sends every other byte on without a further test.
constexpr ByteSet kNotedCharacters("\"+,:;<=>[]|*?.\\/", true);

bool isSeparator(char c) {
  return c == '\\' || c == '/';
}

// A loop rather than std::none_of(), which calls isSeparator() through a
// pointer for every byte.
bool holdsSeparator(std::string_view name) {
  for (char c : name) {
    if (isSeparator(c)) return true;
  }
  return false;
}

bool isForbidden(char c) {
  return kForbiddenCharacters.contains(c);
}

bool isWildcard(char c) {
  return c == '*' || c == '?';
}

// The host's working directory as the components of C:'s current directory.
// Its folders exist already, so their host names are taken as they stand.
PathComponents componentsOf(std::string_view hostPath) {
  PathComponents components;
  std::string_view rest = hostPath;
  while (!rest.empty()) {
    std::size_t slash = rest.find('/');
    std::string_view piece = rest.substr(0, slash);
    if (!piece.empty()) components.push_back(piece);
    rest.remove_prefix(slash == std::string_view::npos ? rest.size() : slash + 1);
  }
  return components;
}

// The rules of a component that names an entry (not "." or ".."): no
// forbidden character or separator, and at most one ".", between its name
// and its extension (".x", "..x", "..." and "a.b.c" are all refused). Notes
// a wildcard. One pass: every name of a scan comes through here.
FailureCode judgeName(std::string_view component, bool& hasWildcards) {
  int dots = 0;
  for (char c : component) {
    if (!kNotedCharacters.contains(c)) continue;
    if (isForbidden(c) || isSeparator(c)) return FailureCode::badFileName;
    hasWildcards = hasWildcards || isWildcard(c);
    dots += c == '.' ? 1 : 0;
  }
  return component.front() == '.' || dots > 1 ? FailureCode::badFileName : FailureCode::none;
}

// Applies one component the caller wrote to the components so far.
FailureCode applyComponent(std::string_view component, DosPath& path) {
  if (component == ".") return FailureCode::none;
  if (component == "..") {
    if (path.components.empty()) return FailureCode::badFileName;
    path.components.pop_back();
    return FailureCode::none;
  }
  FailureCode refusal = judgeName(component, path.hasWildcards);
  if (refusal == FailureCode::none) path.components.push_back(component);
  return refusal;
}

// Separators in a row, and one at the end, stand for a single one.
FailureCode applyComponents(std::string_view rest, DosPath& path) {
  while (!rest.empty()) {
    auto end = std::find_if(rest.begin(), rest.end(), isSeparator);
    std::string_view component(rest.begin(), end);
    if (!component.empty()) {
      FailureCode refusal = applyComponent(component, path);
      if (refusal != FailureCode::none) return refusal;
    }
    rest.remove_prefix(component.size() + (end == rest.end() ? 0 : 1));
  }
  return FailureCode::none;
}

Text canonicalText(char drive, const PathComponents& components, std::size_t count) {
  Text text{drive, ':'};
  auto component = components.begin();
  for (std::size_t i = 0; i < count; ++i, ++component) {
    text += '\\';
    appendUpperCase(text, *component);
  }
  if (count == 0) text += '\\';
  return text;
}

void applyLengthRule(DosPathResult& result) {
  if (result.refusal != FailureCode::none) return;
  DosPath& path = result.path;
  path.canonical = canonicalText(path.drive, path.components, path.components.size());
  if (path.canonical.size() > kMaxCanonicalPathLength) result.refusal = FailureCode::badFileName;
}

// A rooted name whose last component is a plain name: the part before it
// holds no "." or ".." that the last component could undo.
struct FolderSplit {
  std::string_view folder;
  std::string_view last;
};
// The last separator is looked for byte by byte from the end: a search for
// either of two bytes would search the set again for every byte it passes.
std::optional<FolderSplit> splitRootedName(std::string_view name) {
  auto lastSeparator = std::find_if(name.rbegin(), name.rend(), isSeparator);
  if (lastSeparator == name.rend()) return std::nullopt;
  std::size_t separator = static_cast<std::size_t>(name.rend() - lastSeparator) - 1;
  std::string_view afterDrive = name.size() >= 2 && name[1] == ':' ? name.substr(2) : name;
  if (afterDrive.empty() || !isSeparator(afterDrive.front())) return std::nullopt;
  FolderSplit split{name.substr(0, separator + 1), name.substr(separator + 1)};
  if (split.last.empty() || split.last == "." || split.last == "..") return std::nullopt;
  return split;
}

}  // namespace

DosNames::DosNames(std::string_view workingDirectory)
    : workingDirectory_(componentsOf(workingDirectory)),
      workingDirectoryKnown_(!workingDirectory.empty() && workingDirectory.front() == '/') {}

// The components of `name` applied, before the length rule: `refusal` holds
// the first rule it breaks, and `path.canonical` stays empty.
DosPathResult DosNames::applyName(std::string_view name) const {
  DosPathResult result;
  DosPath& path = result.path;
  if (name.size() >= 2 && name[1] == ':') {
    path.drive = upperCaseByte(name[0]);
    name.remove_prefix(2);
  }
  bool relative = name.empty() || !isSeparator(name.front());
  if (relative && (path.drive != kOnlyDrive || !workingDirectoryKnown_)) {
    result.refusal = FailureCode::deviceUnavailable;
    return result;
  }
  if (relative) path.components = workingDirectory_;
  result.refusal = applyComponents(name, path);
  return result;
}

DosFolder DosNames::folderOf(std::string_view folderText) const {
  DosFolder folder;
  DosPathResult applied;
  if (!folderText.empty() && isSeparator(folderText.back())) {
    applied = applyName(folderText);
  } else {
    Text withSeparator(folderText);
    withSeparator += '\\';
    applied = applyName(withSeparator);
  }
  folder.refusal_ = applied.refusal;
  folder.applied_ = std::move(applied.path);
  const DosPath& path = folder.applied_;
  folder.canonicalPrefix_ = canonicalText(path.drive, path.components, path.components.size());
  if (path.components.empty()) folder.canonicalPrefix_.pop_back();
  return folder;
}

// A plain name takes the folder's components and its own after them, into
// the buffers that `path` holds already.
FailureCode DosFolder::pathOf(std::string_view name, DosPath& path) const {
  if (refusal_ != FailureCode::none) return refusal_;
  path.drive = applied_.drive;
  path.hasWildcards = applied_.hasWildcards;
  FailureCode judged = name.empty() ? FailureCode::badFileName : judgeName(name, path.hasWildcards);
  if (judged != FailureCode::none) return pathOfNoPlainName(name, judged, path);
  path.components.assignThen(applied_.components, name);
  path.canonical = canonicalPrefix_;
  path.canonical += '\\';
  appendUpperCase(path.canonical, name);
  return path.canonical.size() > kMaxCanonicalPathLength ? FailureCode::badFileName
                                                         : FailureCode::none;
}

// "", "." and ".." are refused as names, as is one holding a separator, but
// they are no plain component: they change which folder they stand in, as
// the rules of the two texts joined apply them.
FailureCode DosFolder::pathOfNoPlainName(std::string_view name, FailureCode judged,
                                         DosPath& path) const {
  if (!name.empty() && name != "." && name != ".." && !holdsSeparator(name)) return judged;
  path.hasWildcards = applied_.hasWildcards;
  path.components = applied_.components;
  if (FailureCode refusal = applyComponents(name, path); refusal != FailureCode::none)
    return refusal;
  path.canonical = canonicalText(path.drive, path.components, path.components.size());
  return path.canonical.size() > kMaxCanonicalPathLength ? FailureCode::badFileName
                                                         : FailureCode::none;
}

FailureCode DosNames::checkInto(std::string_view name, DosPath& path) {
  if (std::optional<FolderSplit> split = splitRootedName(name)) {
    if (kept_.text != split->folder) {
      kept_.folder = folderOf(split->folder);
      kept_.text = Text(split->folder);
    }
    return kept_.folder.pathOf(split->last, path);
  }
  DosPathResult result = applyName(name);
  applyLengthRule(result);
  path = std::move(result.path);
  return result.refusal;
}

DosPathResult DosNames::check(std::string_view name) {
  DosPathResult result;
  result.refusal = checkInto(name, result.path);
  return result;
}

FailureCode DosNames::check(std::string_view name, DosPath& path) {
  return checkInto(name, path);
}

DosPath DosNames::canonicalPath(std::string_view name) {
  DosPath path;
  if (FailureCode refusal = checkInto(name, path); refusal != FailureCode::none)
    raiseFailure(refusal);
  return path;
}

Text canonicalFolder(const DosPath& path) {
  std::size_t count = path.components.empty() ? 0 : path.components.size() - 1;
  return canonicalText(path.drive, path.components, count);
}

}  // namespace kordu::runtime
