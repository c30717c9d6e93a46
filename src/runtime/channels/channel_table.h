// The channel table of one run: channels 1 to 255 over the run's host layer
// and name rules, and what every kind of channel operation asks of it.
//
// The operations stand in the files of their kinds, each a set of functions
// over the table: line input (line_input.h), line append (line_append.h),
// record access (record_access.h), closing (close_channel.h) and deleting
// files (kill_files.h). Every file name goes through the run's DOS name rules
// (dos_path.h) and is resolved onto the host by the host layer
// (host_files.h). Every failure is raised with its failure code.
#pragma once

#include <array>
#include <string_view>

#include "runtime/base/failure.h"
#include "runtime/base/text.h"
#include "runtime/channels/channel.h"
#include "runtime/dos/dos_path.h"
#include "runtime/host/host_files.h"

namespace kordu::runtime {

inline constexpr int kLastChannel = 255;

// The channel table of one run; the operations of every kind take it first.
class ChannelTable {
 public:
  ChannelTable(HostFiles& host, DosNames& names) : host_(host), names_(names) {}
  // Lets go of every handle still open without writing anything out; the run
  // closes its channels itself (closeChannel) before it ends.
  ~ChannelTable();
  ChannelTable(const ChannelTable&) = delete;
  ChannelTable& operator=(const ChannelTable&) = delete;

  HostFiles& host() { return host_; }
  DosNames& names() { return names_; }

  // The checks of a file name to open, made before any check of the channel:
  // 52 for an empty name, the refusal of the name rules, 64 for wildcards.
  // The path lies in the table's name scratch, valid until the next name is
  // checked; the opening that goes through takes it over (occupy()).
  DosPath& checkedName(const Text& fileName) {
    if (fileName.empty()) raiseFailure(FailureCode::badFileNameOrNumber);
    return checkedPath(names_.check(fileName, name_));
  }
  // As checkedName() for the file `name` in `folder`.
  DosPath& checkedNameInFolder(const DosFolder& folder, std::string_view name) {
    if (name.empty()) raiseFailure(FailureCode::badFileNameOrNumber);
    return checkedPath(folder.pathOf(name, name_));
  }

  // The channel `number` for an opening: 52 when it is no channel number
  // (1 to 255), 55 while it is open.
  Channel& requireClosedChannel(int number) {
    if (!isChannelNumber(number)) raiseFailure(FailureCode::badFileNameOrNumber);
    if (table_[number].open) raiseFailure(FailureCode::fileAlreadyOpen);
    return table_[number];
  }
  // The open channel `number`; null when it is no channel number or closed.
  Channel* openChannel(int number) {
    if (!isChannelNumber(number) || !table_[number].open) return nullptr;
    return &table_[number];
  }
  // The open channel `number`; 52 when there is none.
  Channel& requireOpenChannel(int number) {
    Channel* channel = openChannel(number);
    if (channel == nullptr) raiseFailure(FailureCode::badFileNameOrNumber);
    return *channel;
  }
  bool channelIsOpen(int number) const;

  // Whether a channel holds the file of this canonical name open.
  bool isOpenOnAnyChannel(const Text& canonical) const;
  // As isOpenOnAnyChannel(), channel `except` left out.
  bool isOpenOnAnotherChannel(const Text& canonical, int except) const;

  // Opens `channel`, whose buffers its kind has made ready, as `kind` on
  // `handle`. The channel takes `path` over, and `path` gets the channel's
  // earlier name, whose buffers then serve the next name made into it.
  void occupy(Channel& channel, ChannelKind kind, DosPath& path, int handle, int recordLength) {
    swap(channel.path, path);
    channel.kind = kind;
    channel.recordLength = recordLength;
    channel.handle = handle;
    channel.open = true;
    ++openCount_;
  }

  // Closes the channel's handle and resets the channel, which keeps its
  // buffers for its next opening; returns the close's error.
  DosError release(Channel& channel);

 private:
  static bool isChannelNumber(int number) { return number >= 1 && number <= kLastChannel; }
  // The name scratch after the name rules gave `refusal`.
  DosPath& checkedPath(FailureCode refusal) {
    if (refusal != FailureCode::none) raiseFailure(refusal);
    if (name_.hasWildcards) raiseFailure(FailureCode::badFileName);
    return name_;
  }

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
