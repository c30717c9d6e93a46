// The table of the 255 channels, shared by the files that implement the
// channel operations (channels.h is their interface).
#pragma once

#include <vector>

#include "runtime/base/failure.h"
#include "runtime/host/host_files.h"
#include "runtime/base/text.h"

namespace kordu::runtime {

enum class ChannelKind { lineInput, lineAppend, recordAccess };

inline constexpr std::size_t kLineBufferSize = 512;
// Line input reads ahead further: a listing of 100,000 messages is 4 MB, and
// a read per 512 bytes of it costs more than the lines' own work.
inline constexpr std::size_t kLineInputBufferSize = 32 * 1024;
inline constexpr int kMaxRecordLength = 32767;

struct Channel {
  bool open = false;
  ChannelKind kind = ChannelKind::lineInput;
  int handle = -1;
  Text canonical;  // refuses a second append and the deletion of an open file

  // Line input (32 KiB) and line append (512 bytes) while open.
  std::vector<char> buffer;
  std::size_t count = 0;      // bytes in the buffer
  std::size_t position = 0;   // line input: the next byte to deliver
  bool dataAvailable = true;  // line input: false for good at the end of the data

  // Record access.
  int recordLength = 0;
  std::vector<char> record;
  bool readShort = false;  // the last getRecord found less than a record
};

// Channel `number` when it is open; nullptr when it is closed or numbered
// outside 1 to 255.
Channel* openChannel(int number);

// The open channel `number`, else 52 "Bad file name or number".
Channel& requireOpenChannel(int number);

// The closed channel `number` for an opening: 52 outside 1 to 255, 55 when
// it is open.
Channel& requireClosedChannel(int number);

bool isOpenOnAnyChannel(const Text& canonical);

// Closes the channel's handle and frees the channel; returns the close's
// error.
DosError releaseChannel(Channel& channel);

// Writes `bytes` for `channel`; the failure code, none when every byte was
// written. A write that the disk takes only in part (61 "Disk full", or an
// error after some bytes) leaves the file no longer than it was: a fragment
// of a list line would spoil the line appended after it, and a fragment of a
// header record would lengthen a short message without marking it.
FailureCode writeWhole(Channel& channel, std::span<const char> bytes);

// writeWhole() that raises: a short write closes the channel and raises 61
// "Disk full"; any other failure raises its code and leaves it open.
void writeForChannel(Channel& channel, std::span<const char> bytes);

}  // namespace kordu::runtime
