// DOS file names: the name rules that every file name passes through.
//
// Drive C: is the only drive and stands for the host root; the current
// directory of C: is the host's working directory. Long names are kept as they
// are: they are not shortened to the 8.3 form.
#pragma once

#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

#include "runtime/base/failure.h"
#include "runtime/base/text.h"

namespace kordu::runtime {

inline constexpr std::size_t kMaxCanonicalPathLength = 129;
inline constexpr char kOnlyDrive = 'C';

struct DosPath {
  // The full name as DOS would be handed it: "C:\FIDO\NETMAIL\12.MSG",
  // letters upper-cased, "\" between the components whichever separator the
  // caller wrote. Two names of one file have the same canonical text.
  Text canonical;
  // The components after the drive, "." and ".." applied, in the caller's
  // spelling: {"fido", "netmail", "12.msg"}. A created file gets this spelling.
  std::vector<Text> components;
  // "*" or "?" stands in the name.
  bool hasWildcards = false;
  // The drive letter, upper-cased. A name on any drive but C: names a folder
  // that does not exist.
  char drive = kOnlyDrive;

  // Member by member: every opening hands its name over to the channel this
  // way, and the generic swap would move each member three times.
  friend void swap(DosPath& a, DosPath& b) noexcept {
    a.canonical.swap(b.canonical);
    a.components.swap(b.components);
    std::swap(a.hasWildcards, b.hasWildcards);
    std::swap(a.drive, b.drive);
  }
};

// A name that passed the rules, or the code of the rule it broke.
struct DosPathResult {
  FailureCode refusal = FailureCode::none;
  DosPath path;
};

// The name rules that every file name passes through, for one run. Relative
// names start in C:'s current directory, the host folder given when the
// rules are made (the run reads it once).
class DosNames {
 public:
  // `workingDirectory` is a host path ("/var/spool/fido"); an empty one, or
  // one that does not begin with "/", makes every relative name 68.
  explicit DosNames(std::string_view workingDirectory);

  // Applies the name rules: 64 "Bad file name" for a forbidden character, a
  // bad "." or ".." component or a result over 129 characters; 68 "Device
  // unavailable" for a relative name on a drive that does not exist, or when
  // the host could not tell its working directory.
  DosPath canonicalPath(std::string_view name);

  // As canonicalPath(), into `path`, whose buffers are reused: naming one
  // folder's files one after the other then builds only the last component
  // and costs no heap allocation.
  void canonicalPath(std::string_view name, DosPath& path);

  // As canonicalPath() of `folder` and `name` joined, where `folder` is a
  // folder's name that ends in a separator ("C:\FIDO\NETMAIL\", "netmail\")
  // and `name` a file's name in it: the folder's rules are applied once for as
  // long as the folder stays the same, so that naming its files one after the
  // other costs the rules of their own names alone.
  void canonicalPathInFolder(std::string_view folder, std::string_view name, DosPath& path);

  // As canonicalPathInFolder() for a name known to pass the rules as it
  // stands: a plain name of letters, digits and one "." ("12.msg", which the
  // listing filter gives), so that only the folder and the length are judged.
  //
  // Returns the mark of the folder whose components `path` then holds (0
  // for none known). A caller that hands the mark back as `heldFolder` with
  // the same `path`, untouched since, spares the comparison of the folder's
  // components and the copy of its part of the canonical text while the
  // rules keep that folder: the owner of a few reused
  // paths (the channel table) names one folder's files that way. A mark
  // names one folder's text for the life of these rules and is never 0.
  std::uint64_t canonicalPathOfPlainName(std::string_view folder, std::string_view plainName,
                                         DosPath& path, std::uint64_t heldFolder = 0);

  // The name rules without raising: `refusal` holds the code canonicalPath()
  // would raise, none when the name passes (the path is then of no use).
  DosPathResult check(std::string_view name);

  // As check(), into `path`, whose buffers are reused as canonicalPath()
  // reuses them; returns the refusal.
  FailureCode check(std::string_view name, DosPath& path);

 private:
  // The program names one folder's files one after the other, so the folder
  // part of the last rooted name is kept applied. The rules depend on the
  // text alone, so the kept result never goes stale.
  struct AppliedFolder {
    Text text;
    DosPathResult applied;
    Text canonicalPrefix;  // "C:\\FIDO\\NETMAIL", "C:" for the root
  };
  // Inline: every message's name asks, and its folder is the kept one.
  const AppliedFolder& appliedFolder(std::string_view folderText) {
    if (kept_.text.empty() || kept_.text != folderText) applyFolder(folderText);
    return kept_;
  }
  void applyFolder(std::string_view folderText);
  FailureCode checkInto(std::string_view name, DosPath& path);
  enum class LastName { judged, plain };
  FailureCode checkInFolder(std::string_view folder, std::string_view last, DosPath& path,
                            LastName lastName = LastName::judged, std::uint64_t heldFolder = 0);
  DosPathResult applyName(std::string_view name) const;

  std::vector<Text> workingDirectory_;  // its components; empty: unknown
  bool workingDirectoryKnown_ = false;
  AppliedFolder kept_;
  std::uint64_t keptMark_ = 0;  // of kept_: a new one each time it is applied
};

// The canonical text of the folder that holds the last component:
// "C:\FIDO\NETMAIL" for "C:\FIDO\NETMAIL\12.MSG", "C:\" for a file in the root.
Text canonicalFolder(const DosPath& path);

}  // namespace kordu::runtime
