#include "runtime/host/directory_entry_list.h"

#include <algorithm>
#include <optional>
#include <queue>

#include "runtime/dos/dos_name_order.h"

namespace kordu::runtime {
namespace {

constexpr std::uint8_t kDirectoryFlag = 1;

// A name that fits 8.3 holds at most one dot and no blank, so splitting it
// at its last dot gives the fields of its short form without their padding;
// a longer name is split there too.
DirectoryEntry entryFrom(std::string_view hostName, std::uint8_t flags, std::uint64_t size,
                         std::int64_t modifiedSeconds) {
  DirectoryEntry entry;
  entry.hostName = Text(hostName);
  std::size_t dot = hostName.rfind('.');
  entry.baseName = upperCase(hostName.substr(0, dot));
  if (dot != std::string_view::npos) entry.extension = upperCase(hostName.substr(dot + 1));
  entry.isDirectory = (flags & kDirectoryFlag) != 0;
  entry.size = size;
  entry.modifiedSeconds = modifiedSeconds;
  return entry;
}

}  // namespace

// One pass over the runs and the entries still in memory: every source
// holds its next entry, and a heap hands out the first of them in DOS order.
struct DirectoryEntryList::Merge {
  explicit Merge(const DirectoryEntryList& list) : list(list), readers(list.runs_->readers()) {
    heads.resize(readers.size());
    headKeys.resize(readers.size());
    for (std::size_t source = 0; source < readers.size(); ++source)
      advance(source);
    if (!list.packed_.empty()) queue.push(readers.size());
  }

  std::string_view nameOf(std::size_t source) const {
    if (source < readers.size()) return heads[source].hostName;
    return list.nameOf(list.packed_[inMemory]);
  }
  std::uint64_t keyOf(std::size_t source) const {
    return source < readers.size() ? headKeys[source] : list.packed_[inMemory].sortKey;
  }
  // A comparison for std::priority_queue, which puts the largest on top.
  struct Later {
    const Merge* merge;
    bool operator()(std::size_t a, std::size_t b) const {
      std::uint64_t keyA = merge->keyOf(a);
      std::uint64_t keyB = merge->keyOf(b);
      if (keyA != keyB) return keyB < keyA;
      return dosNameBefore(merge->nameOf(b), merge->nameOf(a));
    }
  };

  void advance(std::size_t source) {
    if (source < readers.size()) {
      if (!readers[source].next(heads[source])) {
        if (readers[source].error() != 0) unreadable = readers[source].error();
        return;
      }
      headKeys[source] = dosOrderKey(heads[source].hostName);
      queue.push(source);
    } else if (++inMemory < list.packed_.size()) {
      queue.push(source);
    }
  }

  bool spent() const { return queue.empty(); }

  // The first entry, or nothing when every source is spent.
  std::optional<DirectoryEntry> current() const {
    if (spent()) return std::nullopt;
    std::size_t source = queue.top();
    if (source < readers.size()) {
      const SpilledEntry& head = heads[source];
      return entryFrom(head.hostName, head.flags, head.size, head.modifiedSeconds);
    }
    return list.entryOf(list.packed_[inMemory]);
  }

  void pop() {
    if (queue.empty()) return;
    std::size_t source = queue.top();
    queue.pop();
    advance(source);
  }

  const DirectoryEntryList& list;
  std::vector<SortedRunFile::RunReader> readers;
  std::vector<SpilledEntry> heads;
  std::vector<std::uint64_t> headKeys;
  std::size_t inMemory = 0;
  int unreadable = 0;  // the errno of a run that could no longer be read back
  std::priority_queue<std::size_t, std::vector<std::size_t>, Later> queue{Later{this}};
};

DirectoryEntryList::Iterator::Iterator(const DirectoryEntryList* list, std::size_t index)
    : list_(list), index_(index) {
  if (list_->runs_ && index_ < list_->size()) merge_ = std::make_shared<Merge>(*list_);
  endIfSpent();
}

DirectoryEntry DirectoryEntryList::Iterator::operator*() const {
  if (!merge_) return list_->entryOf(list_->packed_[index_]);
  return merge_->current().value_or(DirectoryEntry{});
}

DirectoryEntryList::Iterator& DirectoryEntryList::Iterator::operator++() {
  if (merge_) merge_->pop();
  ++index_;
  endIfSpent();
  return *this;
}

// A run that can no longer be read ends the pass early, and the list says
// so.
void DirectoryEntryList::Iterator::endIfSpent() {
  if (!merge_ || !merge_->spent()) return;
  if (merge_->unreadable != 0) list_->passError_ = merge_->unreadable;
  index_ = list_->size();
}

DirectoryEntryList::DirectoryEntryList() = default;
DirectoryEntryList::DirectoryEntryList(DirectoryEntryList&&) noexcept = default;
DirectoryEntryList& DirectoryEntryList::operator=(DirectoryEntryList&&) noexcept = default;
DirectoryEntryList::~DirectoryEntryList() = default;

void DirectoryEntryList::add(std::string_view hostName, bool isDirectory, std::uint64_t size,
                             std::int64_t modifiedSeconds) {
  auto flags = static_cast<std::uint8_t>(isDirectory ? kDirectoryFlag : 0);
  std::size_t length = std::min<std::size_t>(hostName.size(), 255);
  packed_.push_back(Packed{dosOrderKey(hostName), size, modifiedSeconds,
                           static_cast<std::uint32_t>(names_.size()),
                           static_cast<std::uint8_t>(length), flags});
  names_.append(hostName.substr(0, length));
  if (packed_.size() >= kEntriesPerRun && !runsRefused_) writeRun();
}

// The runs written so far are sorted already: only the entries in memory are.
void DirectoryEntryList::sortByDosName() {
  std::sort(packed_.begin(), packed_.end(),
            [this](const Packed& a, const Packed& b) { return before(a, b); });
}

bool DirectoryEntryList::before(const Packed& a, const Packed& b) const {
  if (a.sortKey != b.sortKey) return a.sortKey < b.sortKey;
  return dosNameBefore(nameOf(a), nameOf(b));
}

// Without a temporary file the entries stay in memory, as many as they are.
void DirectoryEntryList::writeRun() {
  sortByDosName();
  if (!runs_) runs_ = std::make_unique<SortedRunFile>();
  bool written = runs_->writeRun(packed_.size(), [this](std::size_t index) {
    const Packed& packed = packed_[index];
    return SpilledEntry{packed.size, packed.modifiedSeconds, packed.flags, Text(nameOf(packed))};
  });
  if (!written) {
    runsRefused_ = true;
    if (runs_->empty()) runs_.reset();
    return;
  }
  spilled_ += packed_.size();
  packed_.clear();
  names_.clear();
}

std::string_view DirectoryEntryList::nameOf(const Packed& entry) const {
  return std::string_view(names_).substr(entry.nameOffset, entry.nameLength);
}

DirectoryEntry DirectoryEntryList::entryOf(const Packed& packed) const {
  return entryFrom(nameOf(packed), packed.flags, packed.size, packed.modifiedSeconds);
}

DirectoryEntry DirectoryEntryList::operator[](std::size_t index) const {
  if (!runs_) return entryOf(packed_[index]);
  Iterator at = begin();
  for (std::size_t i = 0; i < index; ++i)
    ++at;
  return *at;
}

}  // namespace kordu::runtime
