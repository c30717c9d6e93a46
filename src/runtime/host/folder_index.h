// The mixed-case names of one host folder, found by their upper-cased form.
//
// This serves the last step of case-insensitive lookup, taken only when
// neither the caller's spelling nor the upper-cased one exists. A name
// without lower-case letters is what the upper-cased spelling finds, and one
// without upper-case letters is what the lower-cased spelling finds, so only
// names holding both need listing. Among the names with one upper-cased form
// such a mixed-case name also comes before the all-lower-case one in byte
// order. A folder of 100,000 messages named "N.msg" therefore leaves the
// index empty. Building reads the folder once; afterwards a lookup searches
// the sorted names, so that many names missing from a large folder do not
// have it read again and again. The names are held in one buffer with a
// small slot each.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kordu::runtime {

class FolderIndex {
 public:
  // Lists `hostFolder`, replacing what the index held. Returns the errno of
  // a folder that cannot be listed or read to its end (the index then holds
  // no folder), else 0.
  int build(std::string_view hostFolder);
  void clear();

  // Builds the index from a reading of `hostFolder` that the caller makes
  // for a purpose of its own: begin(), then note() with every name that the
  // folder holds, then end(). A search that reads the whole folder for its
  // matches so leaves the index for a lookup after it, which then reads
  // nothing of the folder itself.
  void begin();
  // `hostName` is a directory entry's NUL-terminated name.
  void note(const char* hostName);
  void end(std::string_view hostFolder);

  // The folder the index holds, empty when it holds none.
  const std::string& folder() const { return folder_; }

  // Another program may have changed the folder since the index read it:
  // what it holds is only a hint from then on, until it is built again.
  // A name it finds may be gone, and one it misses may have come.
  void keepAsHint() { hint_ = !folder_.empty(); }
  bool isHint() const { return hint_; }

  // The first mixed-case host name, in byte order, whose upper-cased form
  // is the upper-cased form of `name`.
  std::optional<std::string_view> find(std::string_view name) const;

  // Keeps the index up to date with a name the program itself created or
  // deleted in the folder; names that are not mixed-case are passed over.
  void insert(std::string_view hostName);
  void erase(std::string_view hostName);

 private:
  // An erased name keeps its slot, marked, so that deleting many names of a
  // large index never moves the slots after them.
  struct Slot {
    std::uint32_t offset;
    std::uint32_t length : 31;
    std::uint32_t erased : 1;
  };
  std::string_view nameOf(Slot slot) const;
  std::vector<Slot>::const_iterator firstNotBefore(std::string_view name) const;
  void append(std::string_view hostName);

  std::string folder_;
  bool hint_ = false;
  std::string names_;
  std::vector<Slot> slots_;  // sorted in DOS name order
};

}  // namespace kordu::runtime
