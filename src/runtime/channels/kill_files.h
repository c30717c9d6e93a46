// Deleting files: by a name that may hold wildcards, whatever stands under a
// name, and the file open on a record channel.
#pragma once

#include "runtime/base/text.h"
#include "runtime/channels/channel_table.h"

namespace kordu::runtime {

// Deletes every file that matches `fileName` (wildcards allowed in its last
// component), in the order DOS lists them. 53 when nothing matches, 55 when
// a channel holds a match open; a failure on one match leaves the matches
// before it deleted.
void killFiles(ChannelTable& channels, const Text& fileName);

// As killFiles(), but a name that matches nothing (or whose folder does not
// exist), or whose matches all went away before their deletion, is no
// failure: returns false and deletes nothing.
bool killFilesIfPresent(ChannelTable& channels, const Text& fileName);

// Deletes whatever stands under `fileName` (no wildcards), of any kind and
// under every spelling that the case-insensitive lookup finds, without
// opening it: a regular file, a symbolic link (dangling or not), a FIFO, a
// socket. Nothing there is no failure. 55 while a channel holds it open,
// 75 for a folder or a read-only file, 70 while another program locks it.
void removeEverythingNamed(ChannelTable& channels, const Text& fileName);

// Deletes the file open on a record channel through that opening, then
// closes the channel, also when the deletion fails. The failures are those
// of killFiles() on the file's name (55 while another channel holds it
// open, 75 when it is read-only, 70 while another program locks it, 53
// when it went away meanwhile), else those of closeChannel().
void killChannelFile(ChannelTable& channels, int channel);

}  // namespace kordu::runtime
