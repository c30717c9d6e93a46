/*
 * Opens files regardless of ASCII letter case, with up to two direct openat calls before it reads
 * the folder into a chained hash table. Once indexed_ is set, open takes the spelling from that
 * table alone. Names lie end to end in names_, entries_ refers to them by offset, and buckets_
 * holds chain heads as indices into entries_. Callers report their own changes through forget and
 * add.
 */
#include "folder_spellings.h"

#include <fcntl.h>

#include <algorithm>
#include <cerrno>

#include "reference_rules.h"

namespace kordu::bench {
namespace {

char upperByte(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

bool sameUpperCased(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (upperByte(a[i]) != upperByte(b[i])) return false;
  }
  return true;
}

FoundFile openSpelling(int folderFd, std::string spelling, int flags) {
  // Braced initialisers run left to right, so openat has used the string before it is moved into
  // the result.
  FoundFile found{FileDescriptor(::openat(folderFd, spelling.c_str(), flags)), std::move(spelling),
                  0};
  if (!found.fd) found.error = errno;
  return found;
}

}  // namespace

FoundFile FolderSpellings::open(std::string_view name, int flags) {
  if (!indexed_) {
    FoundFile exact = openSpelling(folderFd_, std::string(name), flags);
    if (exact.fd || exact.error != ENOENT) return exact;
    std::string upper = upperCased(name);
    if (upper != name) {
      FoundFile upperCase = openSpelling(folderFd_, std::move(upper), flags);
      if (upperCase.fd || upperCase.error != ENOENT) return upperCase;
    }
    buildIndex();
  }
  std::string spelling = chosenSpelling(name);
  if (spelling.empty()) return {FileDescriptor(), {}, ENOENT};
  return openSpelling(folderFd_, std::move(spelling), flags);
}

void FolderSpellings::forget(std::string_view spelling) {
  // Until the index is built buckets_ is empty and must not be probed; buildIndex later reads the
  // folder as it then stands.
  if (!indexed_) return;
  for (std::uint32_t at = firstFor(hashOf(spelling)); at != kNone; at = entries_[at].next) {
    // The entry stays in its chain, marked absent, so the indices in buckets_ and next remain
    // valid.
    if (entries_[at].present && nameOf(entries_[at]) == spelling) entries_[at].present = false;
  }
}

void FolderSpellings::add(std::string_view spelling) {
  if (indexed_) insert(spelling);
}

void FolderSpellings::buildIndex() {
  indexed_ = true;
  rehash(1024);
  forEachEntry(folderFd_, [&](const char* name) { insert(name); });
}

void FolderSpellings::insert(std::string_view spelling) {
  // Growing comes before bucketFor, whose reference a rehash would invalidate. The table stays at
  // most half full: the 513th entry turns 1024 buckets into 2048.
  if ((entries_.size() + 1) * 2 > buckets_.size()) rehash(buckets_.size() * 2);
  Entry entry{hashOf(spelling), static_cast<std::uint32_t>(names_.size()),
              static_cast<std::uint32_t>(spelling.size()), kNone, true};
  names_.append(spelling);
  std::uint32_t& bucket = bucketFor(entry.hash);
  entry.next = bucket;
  bucket = static_cast<std::uint32_t>(entries_.size());
  entries_.push_back(entry);
}

// chooseSpelling's rule over the index, without collecting the matches: the exact
// spelling, then the upper-cased one, then the first in byte order.
std::string FolderSpellings::chosenSpelling(std::string_view name) const {
  auto rank = [&](std::string_view spelling) {
    if (spelling == name) return 0;
    bool upper =
        std::none_of(spelling.begin(), spelling.end(), [](char c) { return c >= 'a' && c <= 'z'; });
    return upper ? 1 : 2;
  };
  std::string_view chosen;
  int chosenRank = 3;
  std::uint64_t hash = hashOf(name);
  for (std::uint32_t at = firstFor(hash); at != kNone; at = entries_[at].next) {
    const Entry& entry = entries_[at];
    std::string_view candidate = nameOf(entry);
    if (!entry.present || entry.hash != hash || !sameUpperCased(candidate, name)) continue;
    int candidateRank = rank(candidate);
    // For 12.msg, entries 12.Msg and 12.MSG rank 2 and 1, so 12.MSG wins; 12.Msg and 12.mSG both
    // rank 2, and 12.Msg wins because M sorts before m.
    if (candidateRank < chosenRank || (candidateRank == chosenRank && candidate < chosen)) {
      chosen = candidate;
      chosenRank = candidateRank;
    }
  }
  return std::string(chosen);
}

std::uint64_t FolderSpellings::hashOf(std::string_view name) {
  std::uint64_t hash = 14695981039346656037ull;  // FNV-1a over the upper-cased bytes
  for (char c : name) {
    hash ^= static_cast<unsigned char>(upperByte(c));
    hash *= 1099511628211ull;
  }
  return hash;
}

// Relinks every entry from its stored hash. bucketCount must be a power of two, since bucketFor
// masks with the size minus one.
void FolderSpellings::rehash(std::size_t bucketCount) {
  buckets_.assign(bucketCount, kNone);
  for (std::uint32_t at = 0; at < entries_.size(); ++at) {
    std::uint32_t& bucket = bucketFor(entries_[at].hash);
    entries_[at].next = bucket;
    bucket = at;
  }
}

}  // namespace kordu::bench
