// Deleting every file that matches a name, in the order DOS lists them.
#include "runtime/channels/channels.h"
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

}  // namespace

// A failure on one match leaves the matches before it deleted. A match that
// went away since the search needs no deleting: the number deleted tells.
std::size_t Channels::deleteMatches(const DosPath& pattern, const DirectoryEntryList& matches) {
  std::size_t deleted = 0;
  for (const DirectoryEntry& entry : matches) {
    if (isOpenOnAnyChannel(canonicalOfMatch(pattern, entry)))
      raiseFailure(FailureCode::fileAlreadyOpen);
    DosError removed = host_.remove(pattern, entry);
    if (removed == DosError::fileNotFound) continue;
    if (removed != DosError::none) raiseFailure(deletionFailure(removed));
    ++deleted;
  }
  // The matches kept aside could not all be read back: some were never
  // deleted.
  if (matches.passError() != 0) raiseFailure(FailureCode::deviceIoError);
  return deleted;
}

void Channels::killFiles(const Text& fileName) {
  DosPath pattern = names_.canonicalPath(fileName);
  DirectoryMatches matches = host_.findMatches(pattern, MatchKind::filesOnly);
  if (matches.error != DosError::none) raiseFailure(searchFailure(matches.error));
  deleteMatches(pattern, matches.entries);
}

// The opening found the file by the same lookup that a deletion by name
// uses, so the file deleted is the one the name stands for, and it is not
// looked up again.
void Channels::killChannelFile(int number) {
  Channel& channel = requireOpenChannel(number);
  if (channel.kind != ChannelKind::recordAccess) raiseFailure(FailureCode::badFileMode);
  FailureCode refusal = FailureCode::fileAlreadyOpen;
  if (!isOpenOnAnotherChannel(channel.path.canonical, number)) {
    DosError removed = host_.removeOpened(channel.path, channel.handle);
    refusal = removed == DosError::none ? FailureCode::none : deletionFailure(removed);
  }
  if (refusal == FailureCode::none) {
    closeChannel(number);
    return;
  }
  releaseChannel(channel);
  raiseFailure(refusal);
}

bool Channels::killFilesIfPresent(const Text& fileName) {
  DosPath pattern = names_.canonicalPath(fileName);
  DirectoryMatches matches = host_.findMatches(pattern, MatchKind::filesOnly);
  if (nothingThere(matches.error)) return false;
  if (matches.error != DosError::none) raiseFailure(searchFailure(matches.error));
  return deleteMatches(pattern, matches.entries) > 0;
}

// A folder may hold the name in several spellings ("msg.txt", "MSG.TXT"),
// and the lookup finds one of them at a time; each deletion takes one away,
// so the loop ends when the lookup finds none.
void Channels::removeEverythingNamed(const Text& fileName) {
  DosPath path = names_.canonicalPath(fileName);
  if (isOpenOnAnyChannel(path.canonical)) raiseFailure(FailureCode::fileAlreadyOpen);
  for (DosError removed = host_.removeNamed(path); !nothingThere(removed);
       removed = host_.removeNamed(path)) {
    if (removed != DosError::none) raiseFailure(deletionFailure(removed));
  }
}

}  // namespace kordu::runtime
