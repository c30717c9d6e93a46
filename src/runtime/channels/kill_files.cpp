// Deleting every file that matches a name, in the order DOS lists them.
#include "runtime/channels/kill_files.h"

#include "runtime/channels/close_channel.h"
#include "runtime/channels/dos_error_to_failure.h"
#include "runtime/dos/dos_path.h"
#include "runtime/host/directory_entry_list.h"

namespace kordu::runtime {
namespace {

Text canonicalOfMatch(const DosPath& pattern, const DirectoryEntry& entry) {
  Text canonical = canonicalFolder(pattern);
  if (canonical.back() != '\\') canonical += '\\';
  return canonical + upperCase(entry.hostName);
}

FailureCode searchFailure(DosError error) {
  FailureCode condition = conditionFailure(error);
  return condition != FailureCode::none ? condition : FailureCode::fileNotFound;
}

bool nothingThere(DosError error) {
  return error == DosError::fileNotFound || error == DosError::pathNotFound;
}

// A failure on one match leaves the matches before it deleted. A match that
// went away since the search needs no deleting: the number deleted tells.
std::size_t deleteMatches(ChannelTable& channels, const DosPath& pattern,
                          const DirectoryEntryList& matches) {
  std::size_t deleted = 0;
  for (const DirectoryEntry& entry : matches) {
    if (channels.isOpenOnAnyChannel(canonicalOfMatch(pattern, entry)))
      raiseFailure(FailureCode::fileAlreadyOpen);
    DosError removed = channels.host().remove(pattern, theMatch(entry));
    if (removed == DosError::fileNotFound) continue;
    if (removed != DosError::none) raiseFailure(deletionFailure(removed));
    ++deleted;
  }
  // The matches kept aside could not all be read back: some were never
  // deleted.
  if (matches.passError() != 0) raiseFailure(FailureCode::deviceIoError);
  return deleted;
}

}  // namespace

void killFiles(ChannelTable& channels, const Text& fileName) {
  DosPath pattern = channels.names().canonicalPath(fileName);
  DirectoryMatches matches = channels.host().findMatches(pattern, MatchKind::filesOnly);
  if (matches.error != DosError::none) raiseFailure(searchFailure(matches.error));
  deleteMatches(channels, pattern, matches.entries);
}

// The opening found the file by the same lookup that a deletion by name
// uses, so the file deleted is the one the name stands for, and it is not
// looked up again.
void killChannelFile(ChannelTable& channels, int number) {
  Channel& channel = channels.requireOpenChannel(number);
  if (channel.kind != ChannelKind::recordAccess) raiseFailure(FailureCode::badFileMode);
  FailureCode refusal = FailureCode::fileAlreadyOpen;
  if (!channels.isOpenOnAnotherChannel(channel.path.canonical, number)) {
    DosError removed = channels.host().remove(channel.path, theOpenFile(channel.handle));
    refusal = removed == DosError::none ? FailureCode::none : deletionFailure(removed);
  }
  if (refusal == FailureCode::none) {
    closeChannel(channels, number);
    return;
  }
  channels.release(channel);
  raiseFailure(refusal);
}

bool killFilesIfPresent(ChannelTable& channels, const Text& fileName) {
  DosPath pattern = channels.names().canonicalPath(fileName);
  DirectoryMatches matches = channels.host().findMatches(pattern, MatchKind::filesOnly);
  if (nothingThere(matches.error)) return false;
  if (matches.error != DosError::none) raiseFailure(searchFailure(matches.error));
  return deleteMatches(channels, pattern, matches.entries) > 0;
}

// A folder may hold the name in several spellings ("msg.txt", "MSG.TXT"),
// and the lookup finds one of them at a time; each deletion takes one away,
// so the loop ends when the lookup finds none.
void removeEverythingNamed(ChannelTable& channels, const Text& fileName) {
  DosPath path = channels.names().canonicalPath(fileName);
  if (channels.isOpenOnAnyChannel(path.canonical)) raiseFailure(FailureCode::fileAlreadyOpen);
  for (DosError removed = channels.host().remove(path, whateverIsNamed()); !nothingThere(removed);
       removed = channels.host().remove(path, whateverIsNamed())) {
    if (removed != DosError::none) raiseFailure(deletionFailure(removed));
  }
}

}  // namespace kordu::runtime
