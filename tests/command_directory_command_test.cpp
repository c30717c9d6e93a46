#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <regex>
#include <string>

#include "command/directory_command.h"
#include "command/listing_output.h"
#include "runtime/host/host_files.h"
#include "runtime_test_support.h"
#include "support/files.h"
#include "support/injected_host_files.h"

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
  DosError removeError = DosError::none;
  DosError truncateError = DosError::none;
  std::size_t writeCapacity = SIZE_MAX;  // bytes the disk takes before it is full
  int entryCount = 2000;                 // 1.msg to 2000.msg

  std::string written;
  int created = 0;
  int openHandles = 0;
  bool deleted = false;

  runtime::HostOpen open(const DosPath&, runtime::Access) override {
    ++openHandles;
    return {DosError::none, 7};
  }
  runtime::HostStatus create(const DosPath&) override {
    if (createError == DosError::none) {
      ++created;
      written.clear();
    }
    return {createError};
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
    if (truncateError != DosError::none) return truncateError;
    written.resize(static_cast<std::size_t>(size));
    return DosError::none;
  }
  runtime::HostStatus close(int) override {
    --openHandles;
    return {};
  }
  runtime::DirectoryMatches findMatches(const DosPath&, runtime::MatchKind) override {
    runtime::DirectoryMatches matches;
    matches.error = matchesError;
    if (matchesError != DosError::none) return matches;
    for (int number = 1; number <= entryCount; ++number) {
      matches.entries.add(std::to_string(number) + ".msg", false, 190, 1797953400);
    }
    matches.entries.sortByDosName();
    return matches;
  }
  DosError remove(const DosPath&, const DirectoryEntry&) override {
    ADD_FAILURE() << "the listing deleted a file";
    return DosError::none;
  }
  DosError removeNamed(const DosPath&) override {
    ADD_FAILURE() << "the listing deleted a file";
    return DosError::none;
  }
  // Only the output file is ever open.
  DosError removeOpened(const DosPath&, int) override {
    if (removeError != DosError::none) return removeError;
    deleted = true;
    written.clear();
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
// 80 kB listing: whatever of the listing the disk took, the file is deleted,
// so that no part of a listing is left to be read as a whole one.
TEST_F(DirectoryCommand, FullDiskDeletesTheOutputAndSaysSo) {
  for (std::size_t capacity : {std::size_t{0}, std::size_t{100}, std::size_t{70000}}) {
    SCOPED_TRACE(capacity);
    files = FakeHostFiles{};
    files.writeCapacity = capacity;
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(run(listing()), ExitStatus::outputFailed);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "Insufficient disk space for C:\\FIDO\\NETMAIL\\msg.txt: incomplete listing "
              "deleted\r\n");
    EXPECT_TRUE(files.deleted);
    EXPECT_EQ(files.openHandles, 0);
  }
}

// A file that cannot be deleted is emptied instead; only when that fails too
// does a part of the listing stay, and the line says so.
TEST_F(DirectoryCommand, OutputThatCannotBeDeletedIsEmptied) {
  struct Case {
    DosError truncateError;
    const char* outcome;
    bool emptied;
  };
  const Case cases[] = {
      {DosError::none, "incomplete listing emptied, it could not be deleted", true},
      {DosError::accessDenied, "incomplete listing could not be deleted", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.outcome);
    files = FakeHostFiles{};
    files.writeCapacity = 70000;
    files.removeError = DosError::sharingViolation;
    files.truncateError = c.truncateError;
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(run(listing()), ExitStatus::outputFailed);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              std::string("Insufficient disk space for C:\\FIDO\\NETMAIL\\msg.txt: ") + c.outcome +
                  "\r\n");
    EXPECT_EQ(files.written.empty(), c.emptied);
    EXPECT_EQ(files.openHandles, 0);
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

// The listing of a real folder through the host layer, with faults injected
// on the output file: every way of not taking the listing whole ends with
// the file gone (or, when it cannot be deleted, empty) and a line naming it,
// then, when the host told why, a line naming the file as the host does and
// the host's reason.
class DirectoryCommandOnDisk : public testing::RuntimeTest {
 protected:
  // What the command writes on standard error, and its status.
  ExitStatus runCapturing(testing::InjectedHostFiles& files, const std::string& text,
                          std::string& errors) {
    ::testing::internal::CaptureStderr();
    ExitStatus status = runDirectoryCommand(parseCommandLine(text), files, names());
    errors = ::testing::internal::GetCapturedStderr();
    return status;
  }

  // "/tmp/kordu-test-x/NAME: REASON" and CR LF; nothing without a reason.
  std::string reasonLine(const std::string& name, const char* reason) const {
    if (reason == nullptr) return "";
    return (std::filesystem::canonical(dir.path()) / name).string() + ": " + reason + "\r\n";
  }
};

TEST_F(DirectoryCommandOnDisk, OutputNotTakenWholeIsDeleted) {
  struct Case {
    const char* faults;
    const char* message;
    const char* reason;  // nullptr: the host told none
    bool left;           // an empty file stays
  };
  const Case cases[] = {
      {"write MSG.TXT full", "Insufficient disk space for net\\msg.txt: incomplete listing deleted",
       "No space left on device", false},
      {"write MSG.TXT full EDQUOT",
       "Insufficient disk space for net\\msg.txt: incomplete listing deleted",
       "Disk quota exceeded", false},
      {"write MSG.TXT 29 EIO", "Write error on net\\msg.txt: incomplete listing deleted",
       "Input/output error", false},
      {"write MSG.TXT 29", "Write error on net\\msg.txt: incomplete listing deleted", nullptr,
       false},
      {"close MSG.TXT 31 EIO", "Write error on net\\msg.txt: incomplete listing deleted",
       "Input/output error", false},
      {"write MSG.TXT full; remove MSG.TXT 32",
       "Insufficient disk space for net\\msg.txt: incomplete listing emptied, it could not be "
       "deleted",
       "No space left on device", true},
  };
  std::filesystem::create_directory(dir / "net");
  for (int number = 1; number <= 3000; ++number)
    testing::writeFile(dir / "net" / (std::to_string(number) + ".msg"), "x");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.faults);
    testing::writeFile(dir / "net" / "msg.txt", "old listing\r\n");
    testing::InjectedHostFiles files(*testing::parseFaults(c.faults));
    std::string errors;
    EXPECT_EQ(runCapturing(files, "dir net\\*.msg>net\\msg.txt", errors), ExitStatus::outputFailed);
    EXPECT_EQ(errors, std::string(c.message) + "\r\n" + reasonLine("net/msg.txt", c.reason));
    EXPECT_EQ(std::filesystem::exists(dir / "net" / "msg.txt"), c.left);
    if (c.left) {
      EXPECT_EQ(testing::readFile(dir / "net" / "msg.txt"), "");
    }
    EXPECT_EQ(testing::fileNames(dir / "net").size(), 3000u + (c.left ? 1 : 0));
  }
}

// An output file that cannot be made: "File creation error", then the file
// as the host names it (the spelling found, a link itself) and why. A name
// that the interpreter refuses never reaches the host, and a host that tells
// no reason gets no second line.
TEST_F(DirectoryCommandOnDisk, UncreatableOutputSaysWhichFileAndWhy) {
  struct Case {
    const char* what;
    std::function<void(const std::filesystem::path& net)> plant;
    const char* output;  // after ">"
    const char* faults;
    const char* hostName;  // below the test's folder
    const char* reason;    // nullptr: no second line
  };
  auto nothing = [](const std::filesystem::path&) {};
  const char* kLink = "Too many levels of symbolic links";
  const Case cases[] = {
      {"read-only old listing",
       [](const std::filesystem::path& net) {
         testing::writeFile(net / "msg.txt", "stale\r\n");
         testing::makeReadOnly(net / "msg.txt");
       },
       "net\\msg.txt", "", "net/msg.txt", "Permission denied"},
      {"dangling link",
       [](const std::filesystem::path& net) {
         std::filesystem::create_symlink(net / "gone", net / "msg.txt");
       },
       "net\\msg.txt", "", "net/msg.txt", kLink},
      {"dangling link in another letter case",
       [](const std::filesystem::path& net) {
         std::filesystem::create_symlink(net / "gone", net / "MSG.TXT");
       },
       "net\\msg.txt", "", "net/MSG.TXT", kLink},
      {"folder",
       [](const std::filesystem::path& net) { std::filesystem::create_directory(net / "Msg.Txt"); },
       "net\\msg.txt", "", "net/Msg.Txt", "Is a directory"},
      {"missing folder", nothing, "gone\\msg.txt", "", "gone/msg.txt", "No such file or directory"},
      {"file on the way", nothing, "net\\1.msg\\msg.txt", "", "net/1.msg/msg.txt",
       "Not a directory"},
      {"full disk", nothing, "net\\msg.txt", "create MSG.TXT 82 ENOSPC", "net/msg.txt",
       "No space left on device"},
      {"read-only file system", nothing, "net\\msg.txt", "open MSG.TXT 19 EROFS", "net/msg.txt",
       "Read-only file system"},
      {"host without a reason", nothing, "net\\msg.txt", "create MSG.TXT 5", "net/msg.txt",
       nullptr},
      {"name with wildcards", nothing, "net\\*.txt", "", "", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove_all(dir / "net");
    std::filesystem::create_directory(dir / "net");
    testing::writeFile(dir / "net" / "1.msg", "x");
    c.plant(dir / "net");
    testing::InjectedHostFiles files(*testing::parseFaults(c.faults));
    std::string errors;
    EXPECT_EQ(runCapturing(files, std::string("dir net\\*.msg>") + c.output, errors),
              ExitStatus::outputFailed);
    EXPECT_EQ(errors, "File creation error\r\n" + reasonLine(c.hostName, c.reason));
  }
}

}  // namespace
}  // namespace kordu::command
