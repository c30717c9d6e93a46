/*
 * Deletes the files named in the list when their headers show a marked request, then deletes the
 * list itself. Lines are taken in order, and a name found neither as spelled nor in upper case is
 * put off, so that one read of the directory can settle all such names afterwards. Because this
 * changes the order of the work, line numbers are kept to notice when the result could differ from
 * strict list order. Input outside the modelled cases throws UnsupportedInput and leaves the list
 * in place.
 */
#include "reference_cleanup.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <unordered_map>
#include <vector>

#include "reference_files.h"
#include "reference_rules.h"

namespace kordu::bench {
namespace {

constexpr const char* kListName = "marked.dat";

// An empty fd means nothing was found; otherwise name is the spelling on disk, which the later
// unlink needs.
struct OpenedFile {
  FileDescriptor fd;
  std::string name;
};

bool isPlainNameByte(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
         c == '_' || c == '-';
}

bool leavesDirectory(const std::string& line) {
  return line.find_first_of("\\/:") != std::string::npos;
}

// An empty line is refused too. The names "." and ".." pass here and are stopped by the file type
// check in deleteIfProcessed.
void requireModelled(const std::string& line) {
  if (line.empty() || !std::all_of(line.begin(), line.end(), isPlainNameByte)) {
    throw UnsupportedInput("list line not modelled by the reference: \"" + line + "\"");
  }
}

// Every entry whose upper-cased name is a key of `found` competes for that key;
// the rule of chooseSpelling decides.
void findCaseVariants(int directoryFd, std::unordered_map<std::string, std::string>& found) {
  // Keyed by upper-cased name: "5.Msg" and "5.mSG" both land under "5.MSG".
  std::unordered_map<std::string, std::vector<std::string>> matches;
  forEachEntry(directoryFd, [&](const char* name) {
    auto slot = found.find(upperCased(name));
    if (slot != found.end()) matches[slot->first].emplace_back(name);
  });
  // A key without matches gets an empty vector here; callers treat an empty spelling as not found.
  for (auto& [upper, spelling] : found)
    spelling = chooseSpelling(upper, matches[upper]);
}

// Reads the directory only when both common spellings are absent. An error other than ENOENT is a
// failure, not a reason to try the next spelling.
OpenedFile openList(int directoryFd) {
  for (const char* spelling : {"marked.dat", "MARKED.DAT"}) {
    FileDescriptor fd(::openat(directoryFd, spelling, O_RDONLY));
    if (fd) return {std::move(fd), spelling};
    if (errno != ENOENT) failSystem(std::string("open ") + spelling);
  }
  std::unordered_map<std::string, std::string> found{{"MARKED.DAT", ""}};
  findCaseVariants(directoryFd, found);
  const std::string& name = found["MARKED.DAT"];
  if (name.empty()) return {};
  FileDescriptor fd(::openat(directoryFd, name.c_str(), O_RDONLY));
  if (!fd) failSystem("open " + name);
  return {std::move(fd), name};
}

// One clean-up over the lines of the list.
class Cleanup {
 public:
  Cleanup(int directoryFd, std::string listName)
      : directoryFd_(directoryFd), listName_(std::move(listName)) {}

  // False when the line ends the deletions (kordu's failure path).
  bool deleteListed(const std::string& line) {
    // Counted before any return, so the first line is 1 and a lastDirectLine_ of 0 means that no
    // line was opened directly.
    ++lineIndex_;
    // Has to precede requireModelled, which would throw on these characters instead of ending the
    // deletions.
    if (leavesDirectory(line)) return false;
    requireModelled(line);
    // A list that names itself, in whatever case, ends the deletions; the list is removed at the
    // end anyway.
    if (upperCased(line) == upperCased(listName_)) return false;
    OpenedFile opened = openAsSpelledOrUpperCased(line);
    if (!opened.fd) {
      deferred_.push_back({line, lineIndex_});
      return true;
    }
    lastDirectLine_ = lineIndex_;
    return deleteIfProcessed(std::move(opened.fd), opened.name);
  }

  // Looks up the deferred names in one read of the directory, in list order.
  void deleteDeferred() {
    if (deferred_.empty()) return;
    std::unordered_map<std::string, std::string> found;
    // Lines that differ only in case share one key and so one spelling.
    for (const Deferred& entry : deferred_)
      found.emplace(upperCased(entry.line), "");
    findCaseVariants(directoryFd_, found);
    for (const Deferred& entry : deferred_) {
      const std::string& name = found[upperCased(entry.line)];
      if (name.empty()) continue;
      FileDescriptor fd(::openat(directoryFd_, name.c_str(), O_RDONLY));
      if (!fd && errno == ENOENT) continue;  // deleted by an earlier line
      if (!fd) failSystem("open " + name);
      if (deleteIfProcessed(std::move(fd), name)) continue;
      if (lastDirectLine_ > entry.index) {
        throw UnsupportedInput("a failing deferred name after later lines: \"" + name + "\"");
      }
      return;
    }
  }

 private:
  struct Deferred {
    std::string line;
    int index;
  };

  // Empty when neither spelling exists; the case-insensitive lookup comes later.
  OpenedFile openAsSpelledOrUpperCased(const std::string& line) {
    const std::string upper = upperCased(line);
    // The exact spelling wins when both files exist.
    for (const std::string* spelling : {&line, &upper}) {
      FileDescriptor fd(::openat(directoryFd_, spelling->c_str(), O_RDONLY));
      if (fd) return {std::move(fd), *spelling};
      if (errno != ENOENT) failSystem("open " + *spelling);
    }
    return {};
  }

  // False when kordu's deletion would fail and end the run (a read-only file).
  bool deleteIfProcessed(FileDescriptor fd, const std::string& name) {
    struct stat status {};
    if (::fstat(fd.get(), &status) != 0) failSystem("fstat " + name);
    if (!S_ISREG(status.st_mode)) throw UnsupportedInput("listed name is no file: " + name);
    MessageHeader header = preadHeader(fd.get());
    fd.reset();
    if (!isRequest(header) || !carriesMarker(header)) return true;
    // Needs its own test because unlinkat depends on the directory's permissions, not the file's:
    // mode 0444 has none of the 0222 bits and is refused, 0644 has one and goes on.
    if ((status.st_mode & 0222) == 0) return false;  // kordu refuses to delete it
    if (::unlinkat(directoryFd_, name.c_str(), 0) != 0) failSystem("unlink " + name);
    return true;
  }

  int directoryFd_;
  std::string listName_;
  std::vector<Deferred> deferred_;
  int lineIndex_ = 0;
  int lastDirectLine_ = 0;
};

}  // namespace

// The list is read whole and closed before the first deletion.
void referenceCleanup(const std::string& messageDirectory) {
  FileDescriptor directory = openDirectory(messageDirectory);
  OpenedFile list = openList(directory.get());
  if (!list.fd) return;  // kordu ends at once and changes nothing
  std::vector<std::string> lines = listLines(readAll(list.fd.get()));
  list.fd.reset();
  Cleanup cleanup(directory.get(), list.name);
  for (const std::string& line : lines) {
    // Ends only the direct lines; names put off before this one are still handled below.
    if (!cleanup.deleteListed(line)) break;
  }
  cleanup.deleteDeferred();
  // Reached after an early stop as well, so the list goes even when some of its lines were never
  // handled.
  if (::unlinkat(directory.get(), list.name.c_str(), 0) != 0) failSystem("unlink " + list.name);
}

}  // namespace kordu::bench
