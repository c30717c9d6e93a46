// Whole message directories for the benchmark: copies made before a timed run,
// comparison of what two programs left behind, and removal afterwards.
#pragma once

#include <string>
#include <vector>

namespace kordu::bench {

// Copies every regular file of `from` into the new folder `to`, bytes and
// permission bits. Throws std::system_error on failure, std::runtime_error for an
// entry that is no regular file.
void copyDirectory(const std::string& from, const std::string& to);

// The differences between two folders of regular files: names present on one side
// only, permission bits, sizes and bytes (with the first differing offset). At most
// `limit` of them are described, then one line says how many more there are. Empty
// when both hold the same names with the same bytes and permission bits.
std::vector<std::string> compareDirectories(const std::string& left, const std::string& right,
                                            std::size_t limit = 10);

// The difference between the bytes of two files (a program's standard output): their
// sizes, the first differing offset and the line that holds it on each side, with
// CR and LF shown as \r and \n. Empty when both hold the same bytes.
std::string compareFileBytes(const std::string& left, const std::string& right);

// Removes `path` and everything in it; nothing happens when it does not exist.
void removeTree(const std::string& path);

// Writes the file system's dirty data out (syncfs), so that a timed run does not
// pay for the copy made before it.
void flushFileSystem(const std::string& path);

}  // namespace kordu::bench
