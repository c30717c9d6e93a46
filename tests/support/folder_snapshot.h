// What a message folder holds, byte for byte, and what a message must look
// like once a scan has marked it: the checks that nothing was lost.
#pragma once

#include <filesystem>
#include <map>
#include <string>

namespace kordu::testing {

// Every file of the folder by name with its bytes; sub-folders as "<dir>".
using FolderSnapshot = std::map<std::string, std::string>;
FolderSnapshot snapshotOf(const std::filesystem::path& folder);

// A short account of each name whose file differs between two snapshots,
// one line each ("  12.msg: 190 bytes, byte 186 = 2, expected missing"), for
// a failure message that can be read; empty when they are the same.
std::string snapshotDifferences(const FolderSnapshot& actual, const FolderSnapshot& expected);

// Every entry of the folder by name, with what a change to it would show in:
// its kind, its permission bits and its bytes; a symbolic link as its target,
// not followed.
using FolderFacts = std::map<std::string, std::string>;
FolderFacts factsOf(const std::filesystem::path& folder);

// The bytes of `before` after a scan marked it: filled up to 187 bytes with
// zero bytes, byte 186 set to 02h, nothing else changed.
std::string markedCopy(const std::string& before);

}  // namespace kordu::testing
