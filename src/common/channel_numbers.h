// The channels that the program uses, each for one file.
#pragma once

namespace kordu::common {

// "kordu.cfg", read first by both modes; then the listing "msg.txt".
inline constexpr int kConfigurationChannel = 1;
inline constexpr int kListingChannel = 1;
// The stored message under examination.
inline constexpr int kMessageChannel = 2;
// The processed list "marked.dat": appended to by a scan, read by a clean-up.
inline constexpr int kListAppendChannel = 4;
inline constexpr int kListReadChannel = 5;

}  // namespace kordu::common
