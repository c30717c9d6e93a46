// kordu's case-insensitive lookup of a name in the message folder, at its cheapest:
// the exact spelling, then the upper-cased one, then the one entry whose upper-cased
// name matches (the first in byte order when several do).
//
// The third step needs the folder's entries. They are read once, on the first name
// that neither of the first two spellings opens, into an index that then answers
// every later lookup of the run without a system call. The index stays true because
// nothing else changes the folder while a run works on it after its listing command:
// the run's own deletions and creations are told to it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "reference_files.h"

namespace kordu::bench {

struct FoundFile {
  FileDescriptor fd;
  std::string spelling;  // the host name opened; empty when no spelling exists
  int error = 0;         // errno of the failed open when `fd` is empty
};

class FolderSpellings {
 public:
  explicit FolderSpellings(int folderFd) : folderFd_(folderFd) {}

  // Opens `name` with `flags` (openat relative to the folder) under the spelling
  // that the lookup finds. A name that no entry matches gives error ENOENT; any other
  // failed open gives its errno with the spelling it tried.
  FoundFile open(std::string_view name, int flags);

  // The run deleted or created `spelling`.
  void forget(std::string_view spelling);
  void add(std::string_view spelling);

 private:
  struct Entry {
    std::uint64_t hash;    // of the upper-cased name
    std::uint32_t offset;  // of the name in names_
    std::uint32_t length;
    std::uint32_t next;  // the next entry in the same bucket, or kNone
    bool present;
  };
  static constexpr std::uint32_t kNone = UINT32_MAX;

  void buildIndex();
  void insert(std::string_view spelling);
  // The index's choice among the present entries whose upper-cased name equals
  // that of `name`; empty when there is none.
  std::string chosenSpelling(std::string_view name) const;
  std::string_view nameOf(const Entry& entry) const {
    return {names_.data() + entry.offset, entry.length};
  }
  static std::uint64_t hashOf(std::string_view name);
  std::uint32_t& bucketFor(std::uint64_t hash) { return buckets_[hash & (buckets_.size() - 1)]; }
  std::uint32_t firstFor(std::uint64_t hash) const {
    return buckets_[hash & (buckets_.size() - 1)];
  }
  void rehash(std::size_t bucketCount);

  int folderFd_;
  bool indexed_ = false;
  std::string names_;
  std::vector<Entry> entries_;
  std::vector<std::uint32_t> buckets_;
};

}  // namespace kordu::bench
