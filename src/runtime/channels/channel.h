// One entry of the channel table (channel_table.h): what an open channel
// holds. The operations of every kind of channel share it.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "runtime/base/text.h"
#include "runtime/dos/dos_path.h"

namespace kordu::runtime {

enum class ChannelKind { lineInput, lineAppend, recordAccess };

inline constexpr std::size_t kLineBufferSize = 512;
// Line input reads ahead further, 32 KiB at a time: a listing of 100,000
// messages is 4 MB.
inline constexpr std::size_t kLineInputBufferSize = 32 * 1024;
inline constexpr int kMaxRecordLength = 32767;

struct Channel {
  bool open = false;
  ChannelKind kind = ChannelKind::lineInput;
  int handle = -1;
  // The name it was opened by: its canonical text refuses a second append
  // and the deletion of an open file; a record channel deletes by it.
  DosPath path;

  // Line input (32 KiB) and line append (512 bytes) while open; only the
  // bytes up to `count` are ever set, so it is not cleared when made.
  std::unique_ptr<char[]> buffer;
  std::size_t bufferSize = 0;
  std::size_t count = 0;      // bytes in the buffer
  std::size_t position = 0;   // line input: the next byte to deliver
  bool dataAvailable = true;  // line input: false for good at the end of the data

  // Record access.
  int recordLength = 0;
  std::vector<char> record;
  bool readShort = false;  // the last getRecord found less than a record

  // Back to a closed channel. The buffers and the path are kept for the
  // channel's next opening to use again: a scan opens its message channel
  // once per message.
  void reset() {
    open = false;
    kind = ChannelKind::lineInput;
    handle = -1;
    count = 0;
    position = 0;
    dataAvailable = true;
    recordLength = 0;
    readShort = false;
  }
};

}  // namespace kordu::runtime
