// The header record: the first 187 bytes of a stored message as ten fields,
// and the processed marker in its last byte.
//
// The fields lie over the FTS-0001 header: fromUserName (36), toUserName
// (36), subject (72), the 20 bytes of dateTime and the binary fields up to
// replyTo in five fields of no use here, and the low byte of the Attribute
// word at offset 186. Bytes 187 onwards are never read or written.
#pragma once

#include <array>
#include <string_view>

#include "runtime/channels/channel_table.h"
#include "runtime/channels/record_access.h"

namespace kordu::formats {

inline constexpr int kHeaderRecordLength = 187;
inline constexpr std::array<int, 10> kHeaderFieldWidths{36, 36, 72, 3, 4, 2, 2, 8, 23, 1};
inline constexpr int kProcessedMarker = 0x02;
inline constexpr std::string_view kAreafix = "AREAFIX";

struct HeaderRecord {
  runtime::Field FromName;
  runtime::Field ToName;
  runtime::Field AttributeLow;
};

// Lays the ten fields over the record buffer of `channel`, which is open for
// record access with a record length of 187.
HeaderRecord defineHeaderFields(runtime::ChannelTable& channels, int channel);

// The first seven characters of the upper-cased addressee: "AREAFIX" for a
// request, also when the name goes on after them.
runtime::Text addresseePrefix(std::string_view toName);

bool isAreafixRequest(std::string_view toName);

// Whether the attribute byte is the processed marker 02h exactly.
bool carriesProcessedMarker(std::string_view attributeLow);

// The same tests on the first bytes of a file, zero-filled to 187 as a read
// of the record fills them: a request to AREAFIX that carries the marker.
bool isProcessedRequest(std::string_view fileStart);

}  // namespace kordu::formats
