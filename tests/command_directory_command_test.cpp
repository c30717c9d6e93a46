#include <gtest/gtest.h>

#include <regex>

#include "command/directory_command.h"
#include "command/listing_output.h"
#include "runtime/host/host_files.h"

namespace kordu::command {
namespace {

using runtime::DirectoryEntry;
using runtime::DosError;
using runtime::DosPath;

// A host layer whose folder and output file the test sets up.
class FakeHostFiles : public runtime::HostFiles {
 public:
  DosError createError = DosError::none;
  DosError matchesError = DosError::none;
  std::size_t writeCapacity = SIZE_MAX;  // bytes the disk takes before it is full
  int entryCount = 2000;                 // 1.msg to 2000.msg

  std::string written;
  int created = 0;
  int openHandles = 0;

  runtime::HostOpen open(const DosPath&, runtime::Access) override {
    ++openHandles;
    return {DosError::none, 7};
  }
  DosError create(const DosPath&) override {
    if (createError == DosError::none) {
      ++created;
      written.clear();
    }
    return createError;
  }
  runtime::HostTransfer read(int, std::span<char>) override { return {}; }
  runtime::HostTransfer write(int, std::span<const char> bytes) override {
    std::size_t count = std::min(bytes.size(), writeCapacity - written.size());
    written.append(bytes.data(), count);
    return {DosError::none, count};
  }
  DosError seek(int, std::uint64_t) override { return DosError::none; }
  runtime::HostSize size(int) override { return {DosError::none, written.size()}; }
  DosError truncate(int, std::uint64_t size) override {
    written.resize(static_cast<std::size_t>(size));
    return DosError::none;
  }
  DosError close(int) override {
    --openHandles;
    return DosError::none;
  }
  runtime::DirectoryMatches findMatches(const DosPath&, runtime::MatchKind) override {
    runtime::DirectoryMatches matches;
    matches.error = matchesError;
    if (matchesError != DosError::none) return matches;
    for (int number = 1; number <= entryCount; ++number) {
      matches.entries.add(std::to_string(number) + ".msg", false, false, 190, 1797953400);
    }
    matches.entries.sortByDosName();
    return matches;
  }
  DosError remove(const DosPath&, const DirectoryEntry&) override {
    ADD_FAILURE() << "the listing deleted a file";
    return DosError::none;
  }
  DosError removeOpened(const DosPath&, int) override {
    ADD_FAILURE() << "the listing deleted a file";
    return DosError::none;
  }
  runtime::HostPath resolve(const DosPath&) override { return {DosError::pathNotFound, {}}; }
  std::string currentDirectory() override { return "/"; }
  std::optional<std::uint64_t> freeSpace(const DosPath&) override { return std::nullopt; }
};

class DirectoryCommand : public ::testing::Test {
 protected:
  ExitStatus run(const CommandLine& command) { return runDirectoryCommand(command, files, names); }

  static CommandLine listing() {
    CommandLine command;
    command.kind = CommandKind::directory;
    command.pattern = "C:\\FIDO\\NETMAIL\\*.msg";
    command.outputFile = "C:\\FIDO\\NETMAIL\\msg.txt";
    return command;
  }

  FakeHostFiles files;
  runtime::DosNames names{"/"};
};

TEST_F(DirectoryCommand, WritesEveryEntryIntoTheCreatedFile) {
  EXPECT_EQ(run(listing()), ExitStatus::success);
  EXPECT_EQ(files.created, 1);
  EXPECT_EQ(files.openHandles, 0);
  EXPECT_EQ(files.written.rfind(" Volume in drive C has no label\r\n", 0), 0u);
  EXPECT_NE(files.written.find("\r\n1        MSG       190 "), std::string::npos);
  EXPECT_NE(files.written.find("\r\n2000     MSG       190 "), std::string::npos);
  EXPECT_NE(files.written.find(" 2000 File(s) "), std::string::npos);
  EXPECT_EQ(files.written.substr(files.written.size() - 2), "\r\n");
}

TEST_F(DirectoryCommand, MissingFolderListsFileNotFound) {
  for (DosError error : {DosError::pathNotFound, DosError::fileNotFound}) {
    files.matchesError = error;
    EXPECT_EQ(run(listing()), ExitStatus::nothingFound);
    EXPECT_EQ(files.written, "File not found\r\n");
    EXPECT_EQ(files.openHandles, 0);
  }
}

// Full at once, inside the first block, and after the first block of the
// 80 kB listing: the file keeps the whole blocks written, which end with a
// whole line, and nothing of the block cut short.
TEST_F(DirectoryCommand, FullDiskIsAnOutputFailureThatKeepsOnlyWholeBlocks) {
  for (std::size_t capacity : {std::size_t{0}, std::size_t{100}, std::size_t{70000}}) {
    SCOPED_TRACE(capacity);
    files.writeCapacity = capacity;
    EXPECT_EQ(run(listing()), ExitStatus::outputFailed);
    EXPECT_EQ(files.openHandles, 0);
    if (capacity < ListingOutput::kBlockBytes) {
      EXPECT_EQ(files.written, "");
    } else {
      EXPECT_GE(files.written.size(), ListingOutput::kBlockBytes);
      EXPECT_TRUE(std::regex_search(files.written, std::regex("\r\n[1-9][0-9]* +MSG +190 .*\r\n$")))
          << files.written.substr(files.written.size() - 80);
    }
  }
}

TEST_F(DirectoryCommand, UncreatableFileListsNothing) {
  files.createError = DosError::accessDenied;
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(run(listing()), ExitStatus::outputFailed);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "File creation error\r\n");
  EXPECT_EQ(files.openHandles, 0);
  EXPECT_EQ(files.written, "");
}

TEST_F(DirectoryCommand, RefusedRedirectionNameListsNothing) {
  for (const char* name : {"", "C:\\FIDO\\*.txt", "C:\\FIDO\\a|b", "C:\\FIDO\\..\\..\\.."}) {
    SCOPED_TRACE(name);
    CommandLine command = listing();
    command.outputFile = name;
    EXPECT_EQ(run(command), ExitStatus::outputFailed);
    EXPECT_EQ(files.created, 0);
    EXPECT_EQ(files.openHandles, 0);
  }
}

}  // namespace
}  // namespace kordu::command
