// DOS file names: the name rules that every file name passes through.
//
// Drive C: is the only drive and stands for the host root; the current
// directory of C: is the host's working directory. Long names are kept as they
// are: they are not shortened to the 8.3 form.
#pragma once

#include <string_view>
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
};

// Applies the name rules: 64 "Bad file name" for a forbidden character, a bad
// "." or ".." component or a result over 129 characters; 68 "Device
// unavailable" for a relative name on a drive that does not exist, or when the
// host cannot tell its working directory.
DosPath canonicalPath(std::string_view name);

// The name rules without raising: `refusal` holds the code canonicalPath()
// would raise, none when the name passes.
struct DosPathResult {
  FailureCode refusal = FailureCode::none;
  DosPath path;
};
DosPathResult checkDosPath(std::string_view name);

// The canonical text of the folder that holds the last component:
// "C:\FIDO\NETMAIL" for "C:\FIDO\NETMAIL\12.MSG", "C:\" for a file in the root.
Text canonicalFolder(const DosPath& path);

}  // namespace kordu::runtime
