/*
 * Copies, compares and removes the benchmark's folders and flushes the file system under them.
 * Copying and comparing expect flat folders of regular files and read each file whole into memory;
 * anything else in them is an error, and only removeTree goes into subfolders. Files inside a
 * folder are opened relative to its open descriptor. Comparison sorts the names of both sides,
 * walks them in step and returns text lines, where an empty result means that both sides are the
 * same.
 */
#include "directory_tree.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <stdexcept>

#include "reference_files.h"

namespace kordu::bench {
namespace {

// All that a copy carries over and a comparison looks at; owners and times are left out of both.
struct FileFacts {
  mode_t permissions = 0;
  std::string bytes;
};

std::vector<std::string> sortedNames(int directoryFd) {
  std::vector<std::string> names;
  forEachEntry(directoryFd, [&](const char* name) { names.emplace_back(name); });
  std::sort(names.begin(), names.end());
  return names;
}

FileFacts readRegularFile(int directoryFd, const std::string& name) {
  // With O_NOFOLLOW a symbolic link fails to open instead of being read as the file it points to.
  FileDescriptor fd(::openat(directoryFd, name.c_str(), O_RDONLY | O_NOFOLLOW));
  if (!fd) failSystem("open " + name);
  struct stat status {};
  if (::fstat(fd.get(), &status) != 0) failSystem("fstat " + name);
  if (!S_ISREG(status.st_mode)) throw std::runtime_error(name + " is no regular file");
  // The mask drops the file type and keeps the permission bits: 0100644 becomes 0644.
  return {static_cast<mode_t>(status.st_mode & 07777), readAll(fd.get())};
}

void writeCopy(int directoryFd, const std::string& name, const FileFacts& facts) {
  // O_EXCL refuses a name that already exists, so a copy never overwrites a file.
  FileDescriptor fd(::openat(directoryFd, name.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600));
  if (!fd) failSystem("create " + name);
  if (::write(fd.get(), facts.bytes.data(), facts.bytes.size()) !=
      static_cast<ssize_t>(facts.bytes.size())) {
    failSystem("write " + name);
  }
  // Set after creation because the mode given to openat is cut by the umask, while fchmod applies
  // the bits as they are.
  if (::fchmod(fd.get(), facts.permissions) != 0) failSystem("chmod " + name);
}

std::string octal(mode_t mode) {
  char text[8];
  std::snprintf(text, sizeof text, "%04o", static_cast<unsigned>(mode));
  return text;
}

// Empty when both files are the same.
std::string fileDifference(const std::string& name, const FileFacts& left, const FileFacts& right) {
  // Differing permissions are reported alone, even when the bytes differ too.
  if (left.permissions != right.permissions) {
    return name + ": permissions " + octal(left.permissions) + " and " + octal(right.permissions);
  }
  if (left.bytes == right.bytes) return {};
  // Given both ends, mismatch stops at the end of the shorter file: "abc" and "abcd" differ first
  // at offset 3, the length of the shorter one.
  auto mismatch =
      std::mismatch(left.bytes.begin(), left.bytes.end(), right.bytes.begin(), right.bytes.end());
  return name + ": " + std::to_string(left.bytes.size()) + " and " +
         std::to_string(right.bytes.size()) + " bytes, first difference at offset " +
         std::to_string(mismatch.first - left.bytes.begin());
}

// Keeps the first `limit` lines and only counts the rest: with a limit of 5, eight differences
// give five lines and "... and 3 more". take() moves the lines out, so it is the last call.
class DifferenceList {
 public:
  explicit DifferenceList(std::size_t limit) : limit_(limit) {}
  void add(std::string difference) {
    if (lines_.size() < limit_) {
      lines_.push_back(std::move(difference));
    } else {
      ++untold_;
    }
  }
  std::vector<std::string> take() {
    if (untold_ > 0) lines_.push_back("... and " + std::to_string(untold_) + " more");
    return std::move(lines_);
  }

 private:
  std::size_t limit_;
  std::size_t untold_ = 0;
  std::vector<std::string> lines_;
};

std::string readWholeFile(const std::string& path) {
  FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (!fd) failSystem("open " + path);
  return readAll(fd.get());
}

// The line of `bytes` around `offset`, with its line ends made visible.
std::string lineAround(const std::string& bytes, std::size_t offset) {
  // The search starts before `offset`, so a line end at `offset` itself still belongs to the line
  // shown. In "ab\ncd\n" with offset 4 it finds the line end at 2, the line starts at 3, and
  // "cd\n" is shown.
  std::size_t start = bytes.rfind('\n', offset == 0 ? 0 : offset - 1);
  start = start == std::string::npos || offset == 0 ? 0 : start + 1;
  // `offset` may equal the size when one file is the beginning of the other; find then returns
  // npos, and the minimum brings it back to the size.
  std::size_t end = std::min(bytes.find('\n', offset), bytes.size());
  std::string shown;
  for (char c : bytes.substr(start, std::min(end + 1, bytes.size()) - start)) {
    shown += c == '\r' ? "\\r" : c == '\n' ? "\\n" : std::string(1, c);
  }
  return "\"" + shown + "\"";
}

}  // namespace

void copyDirectory(const std::string& from, const std::string& to) {
  FileDescriptor source = openDirectory(from);
  // The target must not exist yet; mkdir fails on an existing folder instead of mixing old files
  // with the copy.
  if (::mkdir(to.c_str(), 0755) != 0) failSystem("mkdir " + to);
  FileDescriptor target = openDirectory(to);
  forEachEntry(source.get(), [&](const char* name) {
    writeCopy(target.get(), name, readRegularFile(source.get(), name));
  });
}

std::vector<std::string> compareDirectories(const std::string& left, const std::string& right,
                                            std::size_t limit) {
  FileDescriptor leftFd = openDirectory(left);
  FileDescriptor rightFd = openDirectory(right);
  std::vector<std::string> leftNames = sortedNames(leftFd.get());
  std::vector<std::string> rightNames = sortedNames(rightFd.get());
  DifferenceList differences(limit);
  auto l = leftNames.begin();
  auto r = rightNames.begin();
  // Both lists are sorted, so the smaller of the two current names cannot occur on the other side.
  // With a, c on the left and b, c on the right, a and b are reported as single and the two c
  // files are compared.
  while (l != leftNames.end() || r != rightNames.end()) {
    // The end of each list is tested before its name is read, so neither iterator is dereferenced
    // past its last name.
    if (r == rightNames.end() || (l != leftNames.end() && *l < *r)) {
      differences.add(*l++ + ": only in " + left);
    } else if (l == leftNames.end() || *r < *l) {
      differences.add(*r++ + ": only in " + right);
    } else {
      std::string difference =
          fileDifference(*l, readRegularFile(leftFd.get(), *l), readRegularFile(rightFd.get(), *r));
      if (!difference.empty()) differences.add(std::move(difference));
      ++l;
      ++r;
    }
  }
  return differences.take();
}

std::string compareFileBytes(const std::string& left, const std::string& right) {
  std::string leftBytes = readWholeFile(left);
  std::string rightBytes = readWholeFile(right);
  if (leftBytes == rightBytes) return {};
  auto mismatch =
      std::mismatch(leftBytes.begin(), leftBytes.end(), rightBytes.begin(), rightBytes.end());
  auto offset = static_cast<std::size_t>(mismatch.first - leftBytes.begin());
  return left + " and " + right + ": " + std::to_string(leftBytes.size()) + " and " +
         std::to_string(rightBytes.size()) + " bytes, first difference at offset " +
         std::to_string(offset) + "\n    " + lineAround(leftBytes, offset) + "\n    " +
         lineAround(rightBytes, offset);
}

void removeTree(const std::string& path) {
  struct stat status {};
  // lstat looks at a symbolic link itself, so the link is removed and not what it points to. A
  // path that does not exist counts as removed.
  if (::lstat(path.c_str(), &status) != 0) {
    if (errno == ENOENT) return;
    failSystem("stat " + path);
  }
  if (!S_ISDIR(status.st_mode)) {
    if (::unlink(path.c_str()) != 0) failSystem("unlink " + path);
    return;
  }
  FileDescriptor directory = openDirectory(path);
  // The names are collected before the first removal, so the folder is not changed while it is
  // being read.
  for (const std::string& name : sortedNames(directory.get())) {
    if (::unlinkat(directory.get(), name.c_str(), 0) == 0) continue;
    // Linux answers EISDIR when unlinkat without flags meets a folder; that alone leads to the
    // recursive call, which saves a stat for each file.
    if (errno != EISDIR) failSystem("unlink " + name);
    removeTree(path + "/" + name);
  }
  directory.reset();
  if (::rmdir(path.c_str()) != 0) failSystem("rmdir " + path);
}

void flushFileSystem(const std::string& path) {
  FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_DIRECTORY));
  if (!fd) failSystem("open " + path);
  // syncfs writes out the whole file system that holds `path`, not just this folder.
  if (::syncfs(fd.get()) != 0) failSystem("syncfs " + path);
}

}  // namespace kordu::bench
