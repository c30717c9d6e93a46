/*
 * Builds and searches a sorted list of the names in one folder that hold both ASCII letter cases.
 * A reading runs begin(), note() for every entry and end(), either through build() or driven by
 * the caller; only end() sorts the slots, so lookups and updates must wait for it. Each slot
 * points into one shared text buffer, and the binary searches depend on the slots staying sorted.
 * insert() and erase() do not check which folder a name belongs to, so the caller compares
 * folder() first.
 */
#include "runtime/host/folder_index.h"

#include <dirent.h>

#include <algorithm>
#include <array>
#include <cerrno>

#include "runtime/dos/dos_name_order.h"
#include "runtime/host/folder_reading.h"

namespace kordu::runtime {
namespace {

constexpr unsigned char kLower = 1;
constexpr unsigned char kUpper = 2;

// The case of every byte: kLower, kUpper or neither.
constexpr std::array<unsigned char, 256> kCaseOfByte = [] {
  std::array<unsigned char, 256> cases{};
  for (int c = 'a'; c <= 'z'; ++c)
    cases[static_cast<std::size_t>(c)] = kLower;
  for (int c = 'A'; c <= 'Z'; ++c)
    cases[static_cast<std::size_t>(c)] = kUpper;
  return cases;
}();

bool isMixedCase(std::string_view name) {
  unsigned char cases = 0;
  for (char c : name)
    cases |= kCaseOfByte[static_cast<unsigned char>(c)];
  return cases == (kLower | kUpper);
}

}  // namespace

// `hostFolder` must not be a view of folder()'s own text, which begin() clears before the path is
// used.
int FolderIndex::build(std::string_view hostFolder) {
  begin();
  DIR* folder = ::opendir(std::string(hostFolder).c_str());
  if (folder == nullptr) return errno;
  int failed = 0;
  while (const dirent* entry = nextEntry(folder, failed))
    note(entry->d_name);
  ::closedir(folder);
  // A partial list would make unread names look missing, so it is dropped whole.
  if (failed != 0) {
    clear();
    return failed;
  }
  end(hostFolder);
  return 0;
}

void FolderIndex::begin() {
  clear();
}

// The name's end is found in the pass that judges its case.
void FolderIndex::note(const char* hostName) {
  unsigned char cases = 0;
  const char* end = hostName;
  for (; *end != '\0'; ++end)
    cases |= kCaseOfByte[static_cast<unsigned char>(*end)];
  // "12.msg" gives 1 and "12.MSG" gives 2, both passed over; "12.Msg" gives 3 and is listed.
  if (cases == (kLower | kUpper))
    append(std::string_view(hostName, static_cast<std::size_t>(end - hostName)));
}

// The folder is set last: until then the index serves no lookup.
void FolderIndex::end(std::string_view hostFolder) {
  std::sort(slots_.begin(), slots_.end(),
            [this](Slot a, Slot b) { return dosNameBefore(nameOf(a), nameOf(b)); });
  folder_ = hostFolder;
}

void FolderIndex::clear() {
  folder_.clear();
  hint_ = false;
  names_.clear();
  names_.shrink_to_fit();
  slots_.clear();
  slots_.shrink_to_fit();
}

std::optional<std::string_view> FolderIndex::find(std::string_view name) const {
  for (auto slot = firstNotBefore(name); slot != slots_.end(); ++slot) {
    // Names with one upper-cased form stand side by side, so the first different one ends the
    // search, while an erased one is only stepped over.
    if (compareUpperCased(nameOf(*slot), name) != 0) break;
    if (!slot->erased) return nameOf(*slot);
  }
  return std::nullopt;
}

void FolderIndex::insert(std::string_view hostName) {
  if (!isMixedCase(hostName)) return;
  auto at = std::lower_bound(
      slots_.begin(), slots_.end(), hostName,
      [this](Slot slot, std::string_view name) { return dosNameBefore(nameOf(slot), name); });
  // A name created again after its deletion revives its old slot, so neither buffer grows.
  if (at != slots_.end() && nameOf(*at) == hostName) {
    at->erased = 0;
    return;
  }
  // Kept as a number because append() may reallocate slots_ and invalidate `at`.
  std::size_t position = static_cast<std::size_t>(at - slots_.begin());
  append(hostName);
  Slot added = slots_.back();
  slots_.pop_back();
  slots_.insert(slots_.begin() + static_cast<std::ptrdiff_t>(position), added);
}

void FolderIndex::erase(std::string_view hostName) {
  if (!isMixedCase(hostName)) return;  // never listed
  for (auto at = firstNotBefore(hostName); at != slots_.end(); ++at) {
    if (compareUpperCased(nameOf(*at), hostName) != 0) return;
    if (nameOf(*at) == hostName) {
      slots_[static_cast<std::size_t>(at - slots_.begin())].erased = 1;
      return;
    }
  }
}

// The view points into names_, so a later append() or clear() can invalidate it.
std::string_view FolderIndex::nameOf(Slot slot) const {
  return std::string_view(names_).substr(slot.offset, slot.length);
}

std::vector<FolderIndex::Slot>::const_iterator FolderIndex::firstNotBefore(
    std::string_view name) const {
  return std::lower_bound(slots_.begin(), slots_.end(), name,
                          [this](Slot slot, std::string_view wanted) {
                            return compareUpperCased(nameOf(slot), wanted) < 0;
                          });
}

void FolderIndex::append(std::string_view hostName) {
  // The slot is made before the text is added: with 6 bytes held, the new name starts at offset 6.
  slots_.push_back(Slot{static_cast<std::uint32_t>(names_.size()),
                        static_cast<std::uint32_t>(hostName.size()), 0});
  names_.append(hostName);
}

}  // namespace kordu::runtime
