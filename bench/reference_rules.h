// The rules of kordu's file work, written out plainly for the reference program:
// which directory entries a scan takes as messages, what makes a message a request
// and a processed one, how "marked.dat" is split into lines, and how a name is found
// case-insensitively among a directory's entries.
//
// The reference handles the inputs that the benchmark generates, and refuses (with
// UnsupportedInput) the few shapes it does not model, rather than guess.
#pragma once

#include <cstddef>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace kordu::bench {

inline constexpr std::size_t kHeaderLength = 187;  // the record kordu reads and writes back
inline constexpr std::size_t kToNameOffset = 36;
inline constexpr std::size_t kMarkerOffset = 186;
inline constexpr char kProcessedMarker = 0x02;
inline constexpr char kEndOfData = 0x1A;
inline constexpr std::size_t kAppendSearchLength = 128;  // how far back the list's 1Ah is sought

// Input that the reference does not model (a list line with wildcards, a path, ...).
class UnsupportedInput : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Only the letters a to z change, as in kordu's texts.
std::string upperCased(std::string_view text);

// Byte order of the upper-cased names: the order of kordu's listings.
bool listsBefore(std::string_view a, std::string_view b);

// A scan takes an entry whose name is a message number (1 to 8 digits, the first
// 1 to 9) with the extension "msg" in any letter case.
bool isMessageFileName(std::string_view name);

// The first kHeaderLength bytes of a message, zero-filled behind a short file.
struct MessageHeader {
  char bytes[kHeaderLength] = {};
};

// The addressee, upper-cased, begins with "AREAFIX".
bool isRequest(const MessageHeader& header);
// Byte 186 is exactly 02h.
bool carriesMarker(const MessageHeader& header);

// The lines of a list as kordu reads them: a CR ends a line (not one that follows a
// LF inside the line), a LF right after the CR belongs to the line end, NUL bytes are
// dropped, and the first byte 1Ah ends the data.
std::vector<std::string> listLines(std::string_view data);

// The same lines handed to `visit` one by one, each as a view into `data` (a copy
// only for a line that holds NUL bytes), valid until `visit` returns.
void forEachLine(std::string_view data, const std::function<void(std::string_view line)>& visit);

// What a scan makes of a listing line: its name columns (1 to 8) must hold a message
// number (a digit 1-9 in column 1, then only digits, then only blanks or the end of
// the line) to be taken. A "%" in the name columns of a line that is not refused by
// its first column fails the entry (" Error opening msg").
enum class ListingLine { notAMessage, failure, message };

struct ListingJudgement {
  ListingLine kind = ListingLine::notAMessage;
  std::string_view number;  // the message number of a taken line, a view into the line
};

ListingJudgement judgeListingLine(std::string_view line);

// Where the next name goes when "marked.dat" is appended to: the first 1Ah within its
// last kAppendSearchLength bytes, else its end. `tail` holds the file's last bytes
// (at least the searched stretch, or the whole file) and `size` is the file's size.
std::size_t appendPosition(std::string_view tail, std::size_t size);

// Which of `matches` (entries whose upper-cased name equals that of `name`) the name
// resolves to: the exact spelling, then the upper-cased one, then the first in byte
// order. Empty when `matches` is empty.
std::string chooseSpelling(std::string_view name, const std::vector<std::string>& matches);

}  // namespace kordu::bench
