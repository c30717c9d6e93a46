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
#include "runtime/dos/path_components.h"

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
  PathComponents components;
  // "*" or "?" stands in the name.
  bool hasWildcards = false;
  // The drive letter, upper-cased. A name on any drive but C: names a folder
  // that does not exist.
  char drive = kOnlyDrive;

  // Member by member: every opening hands its name over to the channel this
  // way, and the generic swap would move each member three times.
  friend void swap(DosPath& a, DosPath& b) noexcept {
    a.canonical.swap(b.canonical);
    swap(a.components, b.components);
    std::swap(a.hasWildcards, b.hasWildcards);
    std::swap(a.drive, b.drive);
  }
};

// A name that passed the rules, or the code of the rule it broke.
struct DosPathResult {
  FailureCode refusal = FailureCode::none;
  DosPath path;
};

// A folder's name with the name rules applied once, and the paths of the
// names in it: a run names one folder's files one after the other, and each
// then passes the rules of its own name alone. It owns what it applied; a
// path it makes holds copies.
class DosFolder {
 public:
  // The path of `name` in the folder, into `path`, whose buffers serve
  // again. `name` is one component as the rules judge the last one of a
  // path ("12.msg", "*.msg"; "." is the folder itself, ".." the one that
  // holds it). The folder's own refusal when its name broke a rule, else
  // that of `name` or of the length rule; `path` is of no use then.
  FailureCode pathOf(std::string_view name, DosPath& path) const;

 private:
  friend class DosNames;
  FailureCode pathOfNoPlainName(std::string_view name, FailureCode judged, DosPath& path) const;

  FailureCode refusal_ = FailureCode::none;
  DosPath applied_;       // its drive and components; no canonical text
  Text canonicalPrefix_;  // "C:\FIDO\NETMAIL", "C:" for the root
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

  // The name rules without raising: `refusal` holds the code canonicalPath()
  // would raise, none when the name passes (the path is then of no use).
  DosPathResult check(std::string_view name);

  // As check(), into `path`, whose buffers are reused: naming one folder's
  // files one after the other then builds only the last component. Returns
  // the refusal.
  FailureCode check(std::string_view name, DosPath& path);

  // The folder that the file names beginning with `folderText` stand in,
  // up to and with its last separator ("netmail\", "C:\FIDO\NETMAIL\"; one is
  // taken as written after a text that ends without one): its path of a
  // name is the path that check() gives the two texts joined. Never raises:
  // a refusal of the folder's name is met by each path made in it.
  DosFolder folderOf(std::string_view folderText) const;

 private:
  // The program names one folder's files one after the other, so the folder
  // part of the last rooted name is kept applied. The rules depend on the
  // text alone, so the kept result never goes stale.
  struct KeptFolder {
    Text text;
    DosFolder folder;
  };
  FailureCode checkInto(std::string_view name, DosPath& path);
  DosPathResult applyName(std::string_view name) const;

  PathComponents workingDirectory_;  // its components; empty: unknown
  bool workingDirectoryKnown_ = false;
  KeptFolder kept_;
};

// The canonical text of the folder that holds the last component:
// "C:\FIDO\NETMAIL" for "C:\FIDO\NETMAIL\12.MSG", "C:\" for a file in the root.
Text canonicalFolder(const DosPath& path);

}  // namespace kordu::runtime
