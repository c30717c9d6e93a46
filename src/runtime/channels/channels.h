// Numbered file channels and file deletion: the program's only way to files.
//
// Channels 1 to 255, each opened for line input, line append or record
// access. Every file name goes through the run's DOS name rules (dos_path.h)
// and is resolved onto the host by the host layer (host_files.h). Every
// failure is raised with its failure code.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "runtime/base/failure.h"
#include "runtime/base/text.h"
#include "runtime/channels/channel.h"
#include "runtime/dos/dos_path.h"
#include "runtime/host/host_files.h"

namespace kordu::runtime {

inline constexpr int kLastChannel = 255;

// A field laid over the record buffer of a record channel.
struct Field {
  int channel = 0;
  int offset = 0;
  int width = 0;
};

// Fields of fixed widths one after the other from the start of a record,
// worked out once for a record format (a constant) and laid over a channel
// per opening: Channels::checkLayout(), then field().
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

// The channel table of one run, over the run's host layer and name rules.
class Channels {
 public:
  Channels(HostFiles& host, DosNames& names) : host_(host), names_(names) {}
  // Lets go of every handle still open without writing anything out; the run
  // closes its channels itself (closeChannel) before it ends.
  ~Channels();
  Channels(const Channels&) = delete;
  Channels& operator=(const Channels&) = delete;

  // Opens an existing file for line input. A missing file gives 53 and is
  // not created.
  void openInput(const Text& fileName, int channel);

  // Opens a file for record access, creating it empty when it is missing. A
  // file that may not be written is opened for reading only.
  void openRandom(const Text& fileName, int channel, int recordLength);
  // As openRandom() of the file `name` in `folder`: the way to open one
  // folder's messages one after the other.
  void openRandomInFolder(const DosFolder& folder, std::string_view name, int channel,
                          int recordLength);

  // Opens a file for line append, creating it when it is missing; writing
  // starts at the first 1Ah in its last 128 bytes, or at its end.
  void openAppend(const Text& fileName, int channel);

  // The next line of a line input channel: up to a CR (a LF right after it
  // belongs to the line end), NUL bytes dropped. 62 when no data is left, 5
  // when the line holds more than a text can (32767 bytes).
  Text readLine(int channel);

  // As readLine(), into `line`, whose buffer is reused. After a failure
  // `line` may hold part of the line.
  void readLine(int channel, Text& line);

  // Whether a line input channel has no more data.
  bool atEnd(int channel);

  // Writes `text` and CR LF to a line append channel.
  void printLine(int channel, const Text& text);

  // Lays fields of the given widths one after the other over the channel's
  // record buffer, replacing any earlier layout.
  std::vector<Field> defineFields(int channel, std::span<const int> widths);

  // As defineFields(), into `fields`, which has room for one field per width.
  void defineFields(int channel, std::span<const int> widths, std::span<Field> fields);

  // The checks of defineFields() for the widths of `layout`, made once per
  // opening instead of once per field: 54 for a channel that is not open for
  // record access, 50 when the fields do not fit its record.
  template <std::size_t Count>
  void checkLayout(int channel, const FieldLayout<Count>& layout) {
    checkFieldRoom(channel, layout.length());
  }

  // The bytes of the record buffer under `field`, exactly its width.
  Text fieldValue(const Field& field);

  // The same bytes in place, with the checks of fieldValue(); valid until the
  // channel's record buffer next changes.
  std::string_view fieldBytesOf(const Field& field);

  // Stores `text` left-justified into the field, blank-filled or cut.
  void setField(const Field& field, const Text& text);

  // Reads record `recordNumber` (from 1) into the record buffer, zero-filling
  // what the file does not hold.
  void getRecord(int channel, std::int32_t recordNumber);

  // Writes the whole record buffer as record `recordNumber`.
  void putRecord(int channel, std::int32_t recordNumber);

  // Writes what is pending and closes; a channel that is not open is passed
  // over. The channel is closed even when writing out fails.
  void closeChannel(int channel);

  bool channelIsOpen(int channel) const;

  // Deletes every file that matches `fileName` (wildcards allowed in its last
  // component). 53 when nothing matches.
  void killFiles(const Text& fileName);

  // As killFiles(), but a name that matches nothing (or whose folder does not
  // exist), or whose matches all went away before their deletion, is no
  // failure: returns false and deletes nothing.
  bool killFilesIfPresent(const Text& fileName);

  // Deletes whatever stands under `fileName` (no wildcards), of any kind and
  // under every spelling that the case-insensitive lookup finds, without
  // opening it: a regular file, a symbolic link (dangling or not), a FIFO, a
  // socket. Nothing there is no failure. 55 while a channel holds it open,
  // 75 for a folder or a read-only file, 70 while another program locks it.
  void removeEverythingNamed(const Text& fileName);

  // Deletes the file open on a record channel through that opening, then
  // closes the channel, also when the deletion fails. The failures are those
  // of killFiles() on the file's name (55 while another channel holds it
  // open, 75 when it is read-only, 70 while another program locks it, 53
  // when it went away meanwhile), else those of closeChannel().
  void killChannelFile(int channel);

  // Whether a channel holds the file of this canonical name open.
  bool isOpenOnAnyChannel(const Text& canonical) const;

  HostFiles& host() { return host_; }
  DosNames& names() { return names_; }

 private:
  // The table's look-ups stand here, inline: every message's opening,
  // reading and closing asks them several times.
  static bool isChannelNumber(int number) { return number >= 1 && number <= kLastChannel; }
  Channel* openChannel(int number) {
    if (!isChannelNumber(number) || !table_[number].open) return nullptr;
    return &table_[number];
  }
  Channel& requireOpenChannel(int number) {
    Channel* channel = openChannel(number);
    if (channel == nullptr) raiseFailure(FailureCode::badFileNameOrNumber);
    return *channel;
  }
  bool isOpenOnAnotherChannel(const Text& canonical, int except) const;
  Channel& requireClosedChannel(int number) {
    if (!isChannelNumber(number)) raiseFailure(FailureCode::badFileNameOrNumber);
    if (table_[number].open) raiseFailure(FailureCode::fileAlreadyOpen);
    return table_[number];
  }
  Channel& lineInputChannel(int number);
  Channel& recordChannelForField(int number);
  void checkFieldRoom(int number, int length);
  Channel& seekRecord(int number, std::int32_t recordNumber);
  std::span<char> fieldBytes(const Field& field);
  int peekByte(Channel& channel);
  // The name rules and the wildcard refusal of a file to open, into name_.
  DosPath& checkedName(const Text& fileName);
  DosPath& checkedNameInFolder(const DosFolder& folder, std::string_view name);
  void openRandomAt(DosPath& path, int channel, int recordLength);
  std::size_t deleteMatches(const DosPath& pattern, const DirectoryEntryList& matches);

  // Closes the channel's handle and resets the channel, which keeps its
  // buffers for its next opening; returns the close's error.
  DosError releaseChannel(Channel& channel);

  // Writes `bytes` for `channel`; the failure code, none when every byte was
  // written. A write that the disk takes only in part (61 "Disk full", or an
  // error after some bytes) leaves the file no longer than it was: a fragment
  // of a list line would spoil the line appended after it, and a fragment of
  // a header record would lengthen a short message without marking it.
  FailureCode writeWhole(Channel& channel, std::span<const char> bytes);

  // writeWhole() that raises: a short write closes the channel and raises 61
  // "Disk full"; any other failure raises its code and leaves it open.
  void writeForChannel(Channel& channel, std::span<const char> bytes);
  void writeOutBuffer(Channel& channel);
  void appendBytes(Channel& channel, std::string_view bytes);

  HostFiles& host_;
  DosNames& names_;
  std::array<Channel, kLastChannel + 1> table_;  // entry 0 is never used
  int openCount_ = 0;                            // channels open in table_
  // The name of the file being opened: the channel opened takes it over,
  // and leaves its earlier name here, so that the buffers of both serve
  // again.
  DosPath name_;
};

}  // namespace kordu::runtime
