#include "command/listing_layout.h"

#include <ctime>

namespace kordu::command {
namespace {

using runtime::Text;

constexpr std::string_view kLineEnd = "\r\n";
constexpr std::size_t kBaseNameWidth = 8;
constexpr std::size_t kExtensionWidth = 3;
constexpr std::size_t kSizeWidth = 10;
constexpr std::uint64_t kWidestFieldSize = 1000000000;  // the first size of 10 digits
constexpr std::size_t kCountWidth = 9;
constexpr std::size_t kBytesWidth = 15;
constexpr std::string_view kDirectoryField = " <DIR>    ";

void appendPadded(Text& out, std::string_view text, std::size_t width) {
  out += text;
  if (text.size() < width) out.append(width - text.size(), ' ');
}

// `value` in decimal, right-aligned in `width` columns; wider when it needs
// more digits.
void appendNumber(Text& out, std::uint64_t value, std::size_t width) {
  char digits[20];
  std::size_t count = 0;
  do {
    digits[count++] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value != 0);
  if (count < width) out.append(width - count, ' ');
  while (count > 0)
    out += digits[--count];
}

void writeTwoDigits(char* at, int value) {
  at[0] = static_cast<char>('0' + value / 10 % 10);
  at[1] = static_cast<char>('0' + value % 10);
}

// "MM-DD-YY  HH:MMx" with the hour's leading zero shown as a blank.
void formatStamp(char (&stamp)[16], const std::tm& local) {
  writeTwoDigits(stamp, local.tm_mon + 1);
  stamp[2] = '-';
  writeTwoDigits(stamp + 3, local.tm_mday);
  stamp[5] = '-';
  int year = (local.tm_year + 1900) % 100;
  writeTwoDigits(stamp + 6, year < 0 ? year + 100 : year);
  stamp[8] = ' ';
  stamp[9] = ' ';
  int hour = local.tm_hour % 12 == 0 ? 12 : local.tm_hour % 12;
  writeTwoDigits(stamp + 10, hour);
  if (hour < 10) stamp[10] = ' ';
  stamp[12] = ':';
  writeTwoDigits(stamp + 13, local.tm_min);
  stamp[15] = local.tm_hour < 12 ? 'a' : 'p';
}

std::int64_t minuteOf(std::int64_t seconds) {
  std::int64_t minute = seconds / 60;
  return seconds % 60 < 0 ? minute - 1 : minute;
}

}  // namespace

void ListingClock::appendStamp(Text& out, std::int64_t seconds) {
  std::int64_t minute = minuteOf(seconds);
  if (minute != cachedMinute_) {
    std::time_t time = static_cast<std::time_t>(seconds);
    std::tm local{};
    if (::localtime_r(&time, &local) == nullptr) {
      // Beyond what the host's calendar can show: the first day DOS knows.
      local = std::tm{};
      local.tm_mday = 1;
      local.tm_year = 80;
    }
    formatStamp(cachedStamp_, local);
    cachedMinute_ = minute;
  }
  out.append(cachedStamp_, sizeof cachedStamp_);
}

void appendHeading(Text& out, std::string_view folder) {
  out += " Volume in drive C has no label";
  out += kLineEnd;
  out += " Directory of ";
  out += folder;
  out += kLineEnd;
  out += kLineEnd;
}

void appendEntryLine(Text& out, const ListedEntry& entry, ListingClock& clock) {
  appendPadded(out, entry.baseName, kBaseNameWidth);
  out += ' ';
  appendPadded(out, entry.extension, kExtensionWidth);
  if (entry.isDirectory) {
    out += kDirectoryField;
  } else {
    // A size too wide for its field still keeps a blank after the extension.
    if (entry.size >= kWidestFieldSize) out += ' ';
    appendNumber(out, entry.size, kSizeWidth);
  }
  out += ' ';
  clock.appendStamp(out, entry.modifiedSeconds);
  out += kLineEnd;
}

void appendClosing(Text& out, std::uint64_t entryCount, std::uint64_t totalBytes,
                   std::optional<std::uint64_t> freeBytes) {
  // The count keeps a blank in front even when it needs every column.
  out += ' ';
  appendNumber(out, entryCount, kCountWidth - 1);
  out += " File(s) ";
  appendNumber(out, totalBytes, kBytesWidth);
  out += " bytes";
  out += kLineEnd;
  if (!freeBytes) return;
  out.append(kCountWidth + 9, ' ');
  appendNumber(out, *freeBytes, kBytesWidth);
  out += " bytes free";
  out += kLineEnd;
}

void appendFileNotFound(Text& out) {
  out += kFileNotFoundLine;
  out += kLineEnd;
}

}  // namespace kordu::command
