#include "command/directory_command.h"

#include <new>
#include <optional>

#include "command/error_messages.h"
#include "command/listing_layout.h"
#include "command/listing_output.h"
#include "command/output_file.h"
#include "runtime/dos/dos_path.h"
#include "runtime/dos/dos_wildcard.h"
#include "runtime/host/directory_entry_list.h"
#include "runtime/host/host_files.h"

namespace kordu::command {
namespace {

using runtime::DosError;
using runtime::DosPath;
using runtime::DosPathResult;
using runtime::FailureCode;
using runtime::Text;

constexpr std::string_view kEverything = "*.*";

// An empty pattern, a bare drive and a folder written with a separator at its
// end all mean everything in that folder.
Text completedPattern(std::string_view pattern) {
  bool bareDrive = pattern.size() == 2 && pattern[1] == ':';
  if (pattern.empty() || bareDrive || pattern.back() == '\\' || pattern.back() == '/') {
    return Text(pattern) + Text(kEverything);
  }
  return Text(pattern);
}

// The searches that a pattern asks for. A name without wildcards that names
// a folder lists what the folder holds: the folder form is searched first,
// so that a folder whose host name does not fit 8.3 can still be listed by
// its name, and a large folder is read once.
struct ListingRequest {
  FailureCode refusal = FailureCode::none;
  DosPath named;
  std::optional<DosPath> inside;  // "PATTERN\*.*", for a pattern without wildcards
};

ListingRequest requestOf(runtime::DosNames& names, std::string_view pattern) {
  Text completed = completedPattern(pattern);
  DosPathResult named = names.check(completed);
  ListingRequest request{named.refusal, std::move(named.path), std::nullopt};
  if (request.refusal != FailureCode::none || request.named.hasWildcards) return request;
  DosPathResult inside = names.check(completed + "\\" + Text(kEverything));
  if (inside.refusal == FailureCode::none) request.inside = std::move(inside.path);
  return request;
}

bool patternMatches(const DosPath& pattern, const runtime::ShortNameFields& name) {
  return runtime::DosPattern(pattern.components.back()).matches(name);
}

// Whether the file `output` could show in the listing: the listing shows
// only names that fit 8.3 and match the last component of a search, in
// whichever folder; folders that differ in their text may be one host
// folder.
bool couldList(const ListingRequest& request, const DosPath& output) {
  if (request.refusal != FailureCode::none || output.components.empty()) return false;
  std::optional<runtime::ShortNameFields> name = runtime::shortNameOf(output.components.back());
  if (!name) return false;
  if (!request.named.components.empty() && patternMatches(request.named, *name)) return true;
  return request.inside && patternMatches(*request.inside, *name);
}

struct Listing {
  DosPath pattern;
  runtime::DirectoryMatches matches;
};

// A search that could not read the folder to its end found neither nothing
// nor everything: it is no listing at all.
bool folderUnreadable(const runtime::DirectoryMatches& matches) {
  return matches.error != DosError::none && matches.error != DosError::fileNotFound &&
         matches.error != DosError::pathNotFound;
}

runtime::DirectoryMatches findListed(runtime::HostFiles& host, const DosPath& pattern) {
  return host.findMatches(pattern, runtime::MatchKind::filesAndDirectories);
}

std::optional<Listing> findListing(runtime::HostFiles& host, const ListingRequest& request) {
  if (request.refusal != FailureCode::none) return std::nullopt;
  if (request.inside) {
    runtime::DirectoryMatches matches = findListed(host, *request.inside);
    if (matches.error != DosError::pathNotFound)
      return Listing{*request.inside, std::move(matches)};
  }
  return Listing{request.named, findListed(host, request.named)};
}

// The free space of the file system that holds the listed folder, when the
// host tells it.
std::optional<std::uint64_t> freeBytesBeside(runtime::HostFiles& host, const DosPath& pattern) {
  DosPath folder = pattern;
  folder.components.pop_back();
  folder.canonical = runtime::canonicalFolder(pattern);
  folder.hasWildcards = false;
  return host.freeSpace(folder);
}

void appendLine(Text& out, std::string_view line) {
  out += line;
  out += "\r\n";
}

// The folder of the pattern as the host names it, with the host's reason.
HostReason folderReason(runtime::HostFiles& host, const DosPath& pattern, int hostErrno) {
  DosPath folder = pattern;
  folder.components.pop_back();
  folder.canonical = runtime::canonicalFolder(pattern);
  folder.hasWildcards = false;
  return {host.hostPathOf(folder), hostErrno};
}

// 0 when every entry went out, else the errno of what cut the listing short
// (the entries kept aside could no longer be read back): it is then no
// listing.
int writeEntries(runtime::HostFiles& host, const Listing& listing, ListingOutput& output) {
  appendHeading(output.pending(), runtime::canonicalFolder(listing.pattern));
  ListingClock clock;
  std::uint64_t totalBytes = 0;
  for (const runtime::DirectoryEntry& entry : listing.matches.entries) {
    ListedEntry listed{.baseName = entry.baseName,
                       .extension = entry.extension,
                       .isDirectory = entry.isDirectory,
                       .size = entry.size,
                       .modifiedSeconds = entry.modifiedSeconds};
    appendEntryLine(output.pending(), listed, clock);
    if (!entry.isDirectory) totalBytes += entry.size;
    output.writeFullBlocks();
  }
  if (int cut = listing.matches.entries.passError(); cut != 0) return cut;
  appendClosing(output.pending(), listing.matches.entries.size(), totalBytes,
                freeBytesBeside(host, listing.pattern));
  return 0;
}

// What the listing says; a folder that could not be read leaves it
// unfinished, with the folder and the reason in `unreadable`.
ExitStatus writeListing(runtime::HostFiles& host, const ListingRequest& request,
                        const std::optional<Listing>& listing, ListingOutput& output,
                        std::optional<HostReason>& unreadable) {
  if (listing && folderUnreadable(listing->matches)) {
    unreadable = folderReason(host, listing->pattern, listing->matches.hostErrno);
    return ExitStatus::outputFailed;
  }
  if (listing && listing->matches.error == DosError::none) {
    int cut = writeEntries(host, *listing, output);
    if (cut == 0) return ExitStatus::success;
    unreadable = folderReason(host, listing->pattern, cut);
    return ExitStatus::outputFailed;
  }
  if (!listing && request.refusal == FailureCode::deviceUnavailable) {
    appendLine(output.pending(), "Invalid drive");
  } else {
    appendFileNotFound(output.pending());
  }
  return ExitStatus::nothingFound;
}

// A folder that could not be read shows no part of a listing.
ExitStatus listOnStandardOutput(runtime::HostFiles& host, const ListingRequest& request) {
  ListingOutput output(host, -1);
  std::optional<HostReason> unreadable;
  ExitStatus status = writeListing(host, request, findListing(host, request), output, unreadable);
  if (unreadable) {
    reportUnreadableFolder(*unreadable);
    return ExitStatus::outputFailed;
  }
  return output.finish() ? status : ExitStatus::outputFailed;
}

ExitStatus creationFailed(const HostReason& reason) {
  reportCreationError(reason);
  return ExitStatus::outputFailed;
}

// A listing that did not go in whole is never left behind as if it were one.
ExitStatus writeIntoFile(runtime::HostFiles& host, const ListingRequest& request,
                         const std::optional<Listing>& listing, OutputFile& file,
                         std::string_view name) {
  ListingOutput output(host, file.handle());
  std::optional<HostReason> unreadable;
  ExitStatus status = writeListing(host, request, listing, output, unreadable);
  if (unreadable) {
    Discarded outcome = file.discard();
    reportUnreadableFolder(*unreadable, name, outcome);
    return ExitStatus::outputFailed;
  }
  if (!output.finish()) {
    Discarded outcome = file.discard();
    reportIncompleteOutput(name, output.fault(), outcome, file.reason(output.hostErrno()));
    return ExitStatus::outputFailed;
  }
  if (std::optional<LostAtClose> lost = file.keep()) {
    reportIncompleteOutput(name, OutputFault::writeError, lost->outcome,
                           file.reason(lost->hostErrno));
    return ExitStatus::outputFailed;
  }
  return status;
}

}  // namespace

ExitStatus runDirectoryCommand(const CommandLine& command, runtime::HostFiles& host,
                               runtime::FolderMemory& folders, runtime::DosNames& names) {
  ListingRequest request = requestOf(names, command.pattern);
  if (!command.outputFile) return listOnStandardOutput(host, request);
  std::optional<DosPath> target = outputPathOf(names, *command.outputFile);
  // A name that the name rules refuse never reaches the host: no reason.
  if (!target) return creationFailed({});
  // The file is made before the search when the listing could show it, as
  // it shows in DOS's; otherwise after it, so that the search's reading of
  // the folder also serves the lookup of the file's name.
  bool createFirst = couldList(request, *target);
  std::optional<Listing> listing;
  if (!createFirst) listing = findListing(host, request);
  CreatedOutput created = OutputFile::create(host, folders, *target);
  if (!created.file) return creationFailed(created.refusal);
  try {
    if (createFirst) listing = findListing(host, request);
    return writeIntoFile(host, request, listing, *created.file, *command.outputFile);
  } catch (const std::bad_alloc&) {
    // No part of a listing stays behind when memory ran out for the rest.
    created.file->discard();
    throw;
  }
}

}  // namespace kordu::command
