/*
 * Holds a folder's entries in compact form: small fixed-size records in packed_, each pointing by
 * offset and length into names_, the one string that holds all the names end to end. Sorting moves
 * only the records, so the offsets stay good. A full DirectoryEntry, with its DOS name parts, is
 * built anew each time an index is asked for.
 */
#include <algorithm>

#include "runtime/dos_name_order.h"
#include "runtime/dos_wildcard.h"
#include "runtime/host_files.h"

namespace kordu::runtime {
namespace {

constexpr std::uint8_t kDirectoryFlag = 1;
constexpr std::uint8_t kReadOnlyFlag = 2;

}  // namespace

void DirectoryEntryList::add(std::string_view hostName, bool isDirectory, bool readOnly,
                             std::uint64_t size, std::int64_t modifiedSeconds) {
  auto flags = static_cast<std::uint8_t>((isDirectory ? kDirectoryFlag : 0) |
                                         (readOnly ? kReadOnlyFlag : 0));
  // The length is kept in one byte, so a longer name is cut to 255 bytes.
  std::size_t length = std::min<std::size_t>(hostName.size(), 255);
  // The offset is the size of names_ before this name is appended, so the record has to be made
  // first.
  packed_.push_back(Packed{size, modifiedSeconds, static_cast<std::uint32_t>(names_.size()),
                           static_cast<std::uint8_t>(length), flags});
  names_.append(hostName.substr(0, length));
}

void DirectoryEntryList::sortByDosName() {
  std::sort(packed_.begin(), packed_.end(), [this](const Packed& a, const Packed& b) {
    return dosNameBefore(nameOf(a), nameOf(b));
  });
}

std::string_view DirectoryEntryList::nameOf(const Packed& entry) const {
  return std::string_view(names_).substr(entry.nameOffset, entry.nameLength);
}

DirectoryEntry DirectoryEntryList::operator[](std::size_t index) const {
  const Packed& packed = packed_[index];
  DirectoryEntry entry;
  entry.hostName = Text(nameOf(packed));
  if (auto fields = shortNameOf(entry.hostName)) {
    entry.baseName = baseNameOf(*fields);
    entry.extension = extensionOf(*fields);
  } else {
    // A name that does not fit the short form is split at its last dot: "a.b.txt" gives "A.B" and
    // "TXT". Without a dot the whole name is the base and the extension stays empty.
    std::size_t dot = entry.hostName.rfind('.');
    entry.baseName = upperCase(std::string_view(entry.hostName).substr(0, dot));
    if (dot != Text::npos) entry.extension = upperCase(entry.hostName.substr(dot + 1));
  }
  entry.isDirectory = (packed.flags & kDirectoryFlag) != 0;
  entry.readOnly = (packed.flags & kReadOnlyFlag) != 0;
  entry.size = packed.size;
  entry.modifiedSeconds = packed.modifiedSeconds;
  return entry;
}

}  // namespace kordu::runtime
