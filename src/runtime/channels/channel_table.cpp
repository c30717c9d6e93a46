/*
 * Looks up open channels by number or name and lets them go, with openCount_ telling the name
 * search when it has seen them all.
 */
#include "runtime/channels/channel_table.h"

namespace kordu::runtime {

ChannelTable::~ChannelTable() {
  for (int number = 1; number <= kLastChannel; ++number) {
    if (table_[number].open) release(table_[number]);
  }
}

bool ChannelTable::channelIsOpen(int number) const {
  return isChannelNumber(number) && table_[number].open;
}

bool ChannelTable::isOpenOnAnyChannel(const Text& canonical) const {
  return isOpenOnAnotherChannel(canonical, 0);
}

// A run holds few channels open at once; the search ends with the last one.
bool ChannelTable::isOpenOnAnotherChannel(const Text& canonical, int except) const {
  int unseen = openCount_;
  for (int number = 1; number <= kLastChannel && unseen > 0; ++number) {
    if (!table_[number].open) continue;
    if (number != except && table_[number].path.canonical == canonical) return true;
    // Channel `except` counts as seen too: with only 2 and 9 open, the loop ends after 9.
    --unseen;
  }
  return false;
}

// `channel` must be open, or openCount_ falls below the number of open entries and searches stop
// early.
DosError ChannelTable::release(Channel& channel) {
  DosError closed = host_.close(channel.handle).error;
  channel.reset();
  --openCount_;
  return closed;
}

}  // namespace kordu::runtime
