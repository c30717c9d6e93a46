#include "command/directory_command.h"

#include <unistd.h>

#include <optional>

#include "command/listing_layout.h"
#include "command/listing_output.h"
#include "runtime/dos/dos_path.h"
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

struct Listing {
  DosPath pattern;
  runtime::DirectoryMatches matches;
};

runtime::DirectoryMatches findListed(runtime::HostFiles& host, const DosPath& pattern) {
  return host.findMatches(pattern, runtime::MatchKind::filesAndDirectories);
}

// A name without wildcards that names a folder lists what the folder holds.
// The folder form is tried first, so that a folder whose host name does not
// fit 8.3 can still be listed by its name, and a large folder is read once.
std::optional<Listing> findListing(runtime::HostFiles& host, runtime::DosNames& names,
                                   std::string_view pattern, FailureCode& refusal) {
  Text completed = completedPattern(pattern);
  DosPathResult named = names.check(completed);
  if (named.refusal != FailureCode::none) {
    refusal = named.refusal;
    return std::nullopt;
  }
  if (!named.path.hasWildcards) {
    DosPathResult inside = names.check(completed + "\\" + Text(kEverything));
    if (inside.refusal == FailureCode::none) {
      runtime::DirectoryMatches matches = findListed(host, inside.path);
      if (matches.error != DosError::pathNotFound) {
        return Listing{std::move(inside.path), std::move(matches)};
      }
    }
  }
  runtime::DirectoryMatches matches = findListed(host, named.path);
  return Listing{std::move(named.path), std::move(matches)};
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

ExitStatus writeEntries(runtime::HostFiles& host, const Listing& listing, ListingOutput& output) {
  if (listing.matches.error != DosError::none) {
    appendFileNotFound(output.pending());
    return ExitStatus::nothingFound;
  }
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
  appendClosing(output.pending(), listing.matches.entries.size(), totalBytes,
                freeBytesBeside(host, listing.pattern));
  return ExitStatus::success;
}

ExitStatus writeListing(runtime::HostFiles& host, runtime::DosNames& names,
                        std::string_view pattern, ListingOutput& output) {
  FailureCode refusal = FailureCode::none;
  std::optional<Listing> listing = findListing(host, names, pattern, refusal);
  if (listing) return writeEntries(host, *listing, output);
  if (refusal == FailureCode::deviceUnavailable) {
    appendLine(output.pending(), "Invalid drive specification");
  } else {
    appendFileNotFound(output.pending());
  }
  return ExitStatus::nothingFound;
}

// Creates the file or empties an old one, and opens it for writing.
std::optional<int> openRedirection(runtime::HostFiles& files, runtime::DosNames& names,
                                   std::string_view name) {
  if (name.empty()) return std::nullopt;
  DosPathResult checked = names.check(name);
  if (checked.refusal != FailureCode::none || checked.path.hasWildcards) return std::nullopt;
  if (files.create(checked.path) != DosError::none) return std::nullopt;
  runtime::HostOpen opened = files.open(checked.path, runtime::Access::write);
  // Creating a new file may have indexed its whole folder to look the name up
  // case-insensitively; in a folder of 100,000 messages that index must not
  // stay beside the listing.
  files.forgetResolvedNames();
  if (opened.error != DosError::none) return std::nullopt;
  return opened.handle;
}

// Standard error, not standard output: kordu shares its standard output with
// the interpreter, and there it carries kordu's own report.
void reportCreationError() {
  constexpr std::string_view kMessage = "File creation error\r\n";
  [[maybe_unused]] ssize_t ignored = ::write(STDERR_FILENO, kMessage.data(), kMessage.size());
}

}  // namespace

ExitStatus runDirectoryCommand(const CommandLine& command, runtime::HostFiles& host,
                               runtime::DosNames& names) {
  int handle = -1;
  if (command.outputFile) {
    std::optional<int> opened = openRedirection(host, names, *command.outputFile);
    if (!opened) {
      reportCreationError();
      return ExitStatus::outputFailed;
    }
    handle = *opened;
  }
  ListingOutput output(host, handle);
  ExitStatus status = writeListing(host, names, command.pattern, output);
  return output.finish() ? status : ExitStatus::outputFailed;
}

}  // namespace kordu::command
