// The entries that a search of a folder found, in DOS's order, kept compact
// enough for a folder of 100,000 messages.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <memory>
#include <string_view>
#include <vector>

#include "runtime/base/text.h"
#include "runtime/host/sorted_run_file.h"

namespace kordu::runtime {

// One entry that findMatches() found. Entries found by a wildcard pattern
// all fit DOS's 8.3 form; an entry named without wildcards may have a longer
// host name, whose base name is then all before its last ".".
struct DirectoryEntry {
  Text hostName;   // as on the host: "12.msg"
  Text baseName;   // upper-cased, without padding: "12"
  Text extension;  // upper-cased, without the dot: "MSG"
  bool isDirectory = false;
  std::uint64_t size = 0;
  std::int64_t modifiedSeconds = 0;  // seconds since the epoch
};

// The entries of a search, kept compact (about 24 bytes and the host name
// each) and handed out one DirectoryEntry value at a time, in one pass:
// `for (const DirectoryEntry& entry : list)` works. A folder may hold 100,000
// messages: past kEntriesPerRun entries the list writes them, sorted, as a
// run to a temporary file (sorted_run_file.h), and the pass merges the runs,
// so that its memory does not grow with the folder.
class DirectoryEntryList {
  struct Merge;

 public:
  static constexpr std::size_t kEntriesPerRun = 4096;

  class Iterator {
   public:
    using iterator_category = std::input_iterator_tag;
    using value_type = DirectoryEntry;
    using difference_type = std::ptrdiff_t;
    using pointer = void;
    using reference = DirectoryEntry;

    Iterator() = default;
    Iterator(const DirectoryEntryList* list, std::size_t index);
    DirectoryEntry operator*() const;
    Iterator& operator++();
    bool operator==(const Iterator& other) const { return index_ == other.index_; }

   private:
    void endIfSpent();

    const DirectoryEntryList* list_ = nullptr;
    std::size_t index_ = 0;
    std::shared_ptr<Merge> merge_;  // when the list has written runs
  };

  DirectoryEntryList();
  DirectoryEntryList(DirectoryEntryList&&) noexcept;
  DirectoryEntryList& operator=(DirectoryEntryList&&) noexcept;
  ~DirectoryEntryList();

  void add(std::string_view hostName, bool isDirectory, std::uint64_t size,
           std::int64_t modifiedSeconds);
  // Puts the entries in DOS order: by upper-cased host name, then by host name.
  void sortByDosName();

  std::size_t size() const { return spilled_ + packed_.size(); }
  bool empty() const { return size() == 0; }
  // The entry at `index` in the list's order; a pass from the start when the
  // list has written runs.
  DirectoryEntry operator[](std::size_t index) const;
  DirectoryEntry front() const { return (*this)[0]; }
  Iterator begin() const { return Iterator(this, 0); }
  Iterator end() const { return Iterator(this, size()); }

  // 0, or the errno of a run that the list had written and could no longer
  // read back, which ended a pass before the list's last entry: the entries
  // handed out are then not all that the search found, and whoever used
  // them must not take them for the whole folder.
  int passError() const { return passError_; }

 private:
  struct Packed {
    std::uint64_t sortKey;  // dosOrderKey() of the name
    std::uint64_t size;
    std::int64_t modifiedSeconds;
    std::uint32_t nameOffset;
    std::uint8_t nameLength;
    std::uint8_t flags;
  };
  std::string_view nameOf(const Packed& entry) const;
  bool before(const Packed& a, const Packed& b) const;
  DirectoryEntry entryOf(const Packed& packed) const;
  void writeRun();

  Text names_;  // the host names one after the other
  std::vector<Packed> packed_;
  std::size_t spilled_ = 0;   // entries in the runs
  bool runsRefused_ = false;  // no temporary file: everything stays in memory
  mutable int passError_ = 0;
  std::unique_ptr<SortedRunFile> runs_;
};

}  // namespace kordu::runtime
