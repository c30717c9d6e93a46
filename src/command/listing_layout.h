// The lines of a directory listing in the classic DOS layout.
//
// Every line ends in CR LF. An entry line holds the base name left-aligned in
// columns 1 to 8, a blank in column 9, the extension from column 10 (padded
// to 3), the size right-aligned up to column 22 (or "<DIR>"), then the date
// and time of the last change:
//
//   12       MSG       190 12-22-26   3:30p
//   OUTBOUND     <DIR>     12-22-26  11:05a
//
// Every other line is empty or begins with a blank, so that a reader that
// takes lines by their first column sees only the entries. A listing that
// finds nothing is the single line "File not found", which begins with a
// letter and names no file.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "runtime/base/text.h"

namespace kordu::command {

inline constexpr std::string_view kFileNotFoundLine = "File not found";

// What a listing line shows of one folder entry. The names are upper-cased
// and fit DOS's 8.3 form.
struct ListedEntry {
  std::string_view baseName;
  std::string_view extension;
  bool isDirectory = false;
  std::uint64_t size = 0;
  std::int64_t modifiedSeconds = 0;  // since the epoch; shown in local time
};

// The date and time of an entry line: "12-22-26   3:30p" (month, day, year
// of the century, then the hour on a 12-hour clock, minutes, "a" or "p").
class ListingClock {
 public:
  // Appends the 16 characters for `seconds` since the epoch, in local time.
  void appendStamp(runtime::Text& out, std::int64_t seconds);

 private:
  // Folders of new mail hold runs of files changed within one minute; the
  // local time of the minute last shown is kept so that they share it.
  std::int64_t cachedMinute_ = INT64_MIN;
  char cachedStamp_[16] = {};
};

// " Volume in drive C has no label", " Directory of FOLDER", an empty line.
void appendHeading(runtime::Text& out, std::string_view folder);

// One entry line.
void appendEntryLine(runtime::Text& out, const ListedEntry& entry, ListingClock& clock);

// The closing lines: "        3 File(s)            4096 bytes", then, when
// the free space is known, "                         123456 bytes free".
void appendClosing(runtime::Text& out, std::uint64_t entryCount, std::uint64_t totalBytes,
                   std::optional<std::uint64_t> freeBytes);

// The line of a listing that found nothing.
void appendFileNotFound(runtime::Text& out);

}  // namespace kordu::command
