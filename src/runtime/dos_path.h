// DOS file names: the name rules that every file name passes through.
//
// Drive C: is the only drive and stands for the host root; the current
// directory of C: is the host's working directory.
#pragma once

#include <string_view>
#include <vector>

#include "runtime/text.h"

namespace kordu::runtime {

inline constexpr std::size_t kMaxCanonicalPathLength = 129;

struct DosPath {
  // The full name as DOS would be handed it: "C:\FIDO\NETMAIL\12.MSG",
  // letters upper-cased. Two names of one file have the same canonical text.
  Text canonical;
  // The components after the drive, "." and ".." applied, in the caller's
  // spelling: {"fido", "netmail", "12.msg"}. A created file gets this spelling.
  std::vector<Text> components;
  // "*" or "?" stands in the name.
  bool hasWildcards = false;
};

// Applies the name rules: 64 "Bad file name" for a forbidden character, a bad
// "." or ".." component or a result over 129 characters; 68 "Device
// unavailable" for a relative name on a drive that does not exist.
DosPath canonicalPath(std::string_view name);

}  // namespace kordu::runtime
