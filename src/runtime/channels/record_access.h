// Record access: a file read and written one fixed-length record at a time
// on a channel, and the fields that lie over the channel's record buffer.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "runtime/base/text.h"
#include "runtime/channels/channel_table.h"
#include "runtime/dos/dos_path.h"

namespace kordu::runtime {

// A field laid over the record buffer of a record channel.
struct Field {
  int channel = 0;
  int offset = 0;
  int width = 0;
};

// Fields of fixed widths one after the other from the start of a record,
// worked out once for a record format (a constant) and laid over a channel
// per opening: checkLayout(), then field().
template <std::size_t Count>
class FieldLayout {
 public:
  // Every width is at least 0.
  consteval explicit FieldLayout(const std::array<int, Count>& widths) : widths_(widths) {
    for (std::size_t i = 0; i < Count; ++i) {
      if (widths[i] < 0) throw "a field of negative width";
      offsets_[i] = length_;
      length_ += widths[i];
    }
  }
  // The bytes the fields take together.
  constexpr int length() const { return length_; }
  constexpr Field field(int channel, std::size_t index) const {
    return {channel, offsets_[index], widths_[index]};
  }

 private:
  std::array<int, Count> widths_{};
  std::array<int, Count> offsets_{};
  int length_ = 0;
};

// Opens a file for record access, creating it empty when it is missing. A
// file that may not be written is opened for reading only.
void openRandom(ChannelTable& channels, const Text& fileName, int channel, int recordLength);

// As openRandom() of the file `name` in `folder`: the way to open one
// folder's messages one after the other.
void openRandomInFolder(ChannelTable& channels, const DosFolder& folder, std::string_view name,
                        int channel, int recordLength);

// The checks of fields that take `length` bytes together from the start of
// the record: 54 for a channel that is not open for record access, 50 when
// they do not fit its record.
void checkFieldRoom(ChannelTable& channels, int channel, int length);

// The checks of laying the fields of `layout` over the channel's record
// buffer, made once per opening instead of once per field (checkFieldRoom()).
template <std::size_t Count>
void checkLayout(ChannelTable& channels, int channel, const FieldLayout<Count>& layout) {
  checkFieldRoom(channels, channel, layout.length());
}

// The bytes of the record buffer under `field`, exactly its width, in place:
// valid until the channel's record buffer next changes. 54 when the field's
// channel is not open for record access, 50 when the field does not fit its
// record (laid on an earlier opening).
std::string_view fieldBytesOf(ChannelTable& channels, const Field& field);

// Stores `text` left-justified into the field, blank-filled or cut, with
// the checks of fieldBytesOf().
void setField(ChannelTable& channels, const Field& field, const Text& text);

// Reads record `recordNumber` (from 1) into the record buffer, zero-filling
// what the file does not hold.
void getRecord(ChannelTable& channels, int channel, std::int32_t recordNumber);

// Writes the whole record buffer as record `recordNumber`.
void putRecord(ChannelTable& channels, int channel, std::int32_t recordNumber);

}  // namespace kordu::runtime
