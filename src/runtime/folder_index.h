// The names of one host folder, found by their upper-cased form.
//
// This is the last step of case-insensitive lookup, taken only when neither
// the caller's spelling nor the upper-cased one exists. Building it lists the
// folder once; afterwards a lookup costs a binary search, so that many names
// missing from a folder of 100,000 messages do not list it again and again.
// The names are held in one buffer with a small slot each.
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
  // a folder that cannot be listed (the index is then empty), else 0.
  int build(const std::string& hostFolder);
  void clear();

  // The folder the index holds, empty when it holds none.
  const std::string& folder() const { return folder_; }

  // The first host name, in byte order, whose upper-cased form is the
  // upper-cased form of `name`.
  std::optional<std::string_view> find(std::string_view name) const;

  // Keeps the index up to date with a name the program itself created or
  // deleted in the folder.
  void insert(std::string_view hostName);
  void erase(std::string_view hostName);

 private:
  struct Slot {
    std::uint32_t offset;
    std::uint32_t length;
  };
  std::string_view nameOf(Slot slot) const;
  std::vector<Slot>::const_iterator firstNotBefore(std::string_view name) const;
  void append(std::string_view hostName);

  std::string folder_;
  std::string names_;
  std::vector<Slot> slots_;  // sorted in DOS name order
};

}  // namespace kordu::runtime
