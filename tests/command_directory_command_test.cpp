#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "command/directory_command.h"
#include "command/interpreter.h"
#include "support/descriptor_count.h"
#include "support/fault_plan.h"
#include "support/files.h"
#include "support/injected_host_files.h"
#include "support/interpreter_output.h"
#include "support/temp_dir.h"

namespace kordu::command {
namespace {

using runtime::DosError;
using testing::HostOperation;

// The listing of a real folder, the test's own, through the host double
// with the faults of each case: C:'s current directory is the test's folder.
class DirectoryCommand : public testing::TempDirTest {
 protected:
  void SetUp() override { std::filesystem::create_directory(dir / "net"); }

  // 1.msg to `count`.msg in net, 190 bytes each.
  void addMessages(int count) {
    for (int number = 1; number <= count; ++number)
      testing::writeFile(dir / "net" / (std::to_string(number) + ".msg"), std::string(190, 'x'));
  }

  // Runs `command` on a host with the faults of `plan`; what it wrote on
  // standard error goes into errors_. The host keeps a descriptor of each
  // folder it resolved until it forgets them; any other left open is a leak.
  ExitStatus run(const CommandLine& command, const testing::FaultPlan& plan = {}) {
    int descriptors = testing::openDescriptorCount();
    testing::InjectedHostFiles host(plan);
    host.placeCurrentDirectory(std::filesystem::canonical(dir.path()).string());
    runtime::DosNames names(host.currentDirectory());
    ::testing::internal::CaptureStderr();
    ExitStatus status = runDirectoryCommand(command, host, host, names);
    errors_ = ::testing::internal::GetCapturedStderr();
    host.forget();
    EXPECT_EQ(testing::openDescriptorCount(), descriptors) << "descriptors left open";
    return status;
  }

  static CommandLine listing() {
    CommandLine command;
    command.kind = CommandKind::directory;
    command.pattern = "net\\*.msg";
    command.outputFile = "net\\msg.txt";
    return command;
  }

  const std::string& errors() const { return errors_; }
  std::string output() const { return testing::readFile(dir / "net" / "msg.txt"); }
  bool outputLeft() const { return std::filesystem::exists(dir / "net" / "msg.txt"); }

 private:
  std::string errors_;
};

TEST_F(DirectoryCommand, WritesEveryEntryIntoTheCreatedFile) {
  addMessages(2000);
  EXPECT_EQ(run(listing()), ExitStatus::success);
  std::string written = output();
  EXPECT_EQ(written.rfind(" Volume in drive C has no label\r\n", 0), 0u);
  EXPECT_NE(written.find("\r\n1        MSG       190 "), std::string::npos);
  EXPECT_NE(written.find("\r\n2000     MSG       190 "), std::string::npos);
  EXPECT_NE(written.find(" 2000 File(s) "), std::string::npos);
  EXPECT_EQ(written.substr(written.size() - 2), "\r\n");
  EXPECT_EQ(errors(), "");
}

// A folder that is missing or holds no match, for real or as the search
// reports it.
TEST_F(DirectoryCommand, MissingFolderListsFileNotFound) {
  struct Case {
    const char* what;
    const char* pattern;
    std::optional<DosError> searchError;
  };
  const Case cases[] = {
      {"missing folder", "gone\\*.msg", std::nullopt},
      {"no match", "net\\*.msg", std::nullopt},
      {"search says path not found", "net\\*.msg", DosError::pathNotFound},
      {"search says file not found", "net\\*.msg", DosError::fileNotFound},
  };
  testing::writeFile(dir / "net" / "1.pkt", "x");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.searchError) addMessages(3);
    testing::FaultPlan plan;
    if (c.searchError) plan.fail(HostOperation::findMatches, "*.msg", *c.searchError);
    CommandLine command = listing();
    command.pattern = c.pattern;
    EXPECT_EQ(run(command, plan), ExitStatus::nothingFound);
    EXPECT_EQ(output(), "File not found\r\n");
  }
}

// A folder that cannot be read to its end is neither empty nor listed in
// part: whichever way the listing goes, no line of it is written, and
// standard error names the folder and the host's reason.
TEST_F(DirectoryCommand, UnreadableFolderIsNeverListed) {
  addMessages(3);
  testing::writeFile(dir / "net" / "msg.txt", "old listing\r\n");
  testing::FaultPlan unreadable =
      testing::FaultPlan().fail(HostOperation::findMatches, "*.msg", DosError::generalFailure, EIO);
  const std::string reason = testing::hostReasonLine(dir.path(), "net", "Input/output error");

  EXPECT_EQ(run(listing(), unreadable), ExitStatus::outputFailed);
  EXPECT_EQ(errors(),
            "Error reading folder for net\\msg.txt: incomplete listing deleted\r\n" + reason);
  EXPECT_FALSE(outputLeft());

  CommandLine onStandardOutput = listing();
  onStandardOutput.outputFile.reset();
  ::testing::internal::CaptureStdout();
  ExitStatus status = run(onStandardOutput, unreadable);
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
  EXPECT_EQ(status, ExitStatus::outputFailed);
  EXPECT_EQ(errors(), "Error reading folder\r\n" + reason);
}

// Memory that runs out while the listing goes into its file ends the
// command with DOS's words for it and the file deleted, never an abort.
TEST_F(DirectoryCommand, OutOfMemoryLeavesNoPartOfTheListing) {
  addMessages(3);
  testing::InjectedHostFiles host(
      testing::FaultPlan().runOutOfMemory(HostOperation::write, "msg.txt"));
  host.placeCurrentDirectory(std::filesystem::canonical(dir.path()).string());
  std::string command = "dir net\\*.msg>net\\msg.txt";
  std::string option = "/C";
  char* arguments[] = {option.data(), command.data()};
  ::testing::internal::CaptureStderr();
  int status = interpretCommand(arguments, host, host);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "Insufficient memory\r\n");
  EXPECT_EQ(status, static_cast<int>(ExitStatus::outputFailed));
  EXPECT_FALSE(outputLeft());
  EXPECT_EQ(testing::fileNames(dir / "net").size(), 3u);
}

TEST_F(DirectoryCommand, UncreatableFileListsNothing) {
  addMessages(3);
  EXPECT_EQ(run(listing(), testing::FaultPlan().fail(HostOperation::create, "msg.txt",
                                                     DosError::accessDenied)),
            ExitStatus::outputFailed);
  EXPECT_EQ(errors(), "File creation error\r\n");
  EXPECT_FALSE(outputLeft());
}

// Names that the name rules refuse never reach the host.
TEST_F(DirectoryCommand, RefusedRedirectionNameListsNothing) {
  addMessages(3);
  for (const char* name : {"", "net\\*.txt", "net\\a|b", "C:\\FIDO\\..\\..\\.."}) {
    SCOPED_TRACE(name);
    CommandLine command = listing();
    command.outputFile = name;
    EXPECT_EQ(run(command), ExitStatus::outputFailed);
    EXPECT_EQ(errors(), "File creation error\r\n");
    EXPECT_EQ(testing::fileNames(dir / "net"),
              (std::vector<std::string>{"1.msg", "2.msg", "3.msg"}));
    EXPECT_EQ(testing::fileNames(dir.path()), std::vector<std::string>{"net"});
  }
}

// Every way of not taking the listing whole ends with the file gone and a
// line naming it, then, when the host told why, a line naming the file as
// the host does and the host's reason. A disk full at once, inside the first
// block or after the first block of the listing leaves no part of it to be
// read as a whole one. A file that cannot be deleted is emptied instead;
// only when that fails too does a part of the listing stay, and the line
// says so. An old listing is no excuse to keep the file.
TEST_F(DirectoryCommand, OutputNotTakenWholeIsDeleted) {
  using testing::FaultPlan;
  enum class Left { nothing, emptyFile, partOfTheListing };
  struct Case {
    const char* what;
    FaultPlan faults;
    const char* message;
    const char* reason;  // nullptr: the host told none
    Left left;
    // An old listing stands under the name; the file is then emptied
    // through the same cut that a file which cannot be deleted gets.
    bool oldListing = true;
  };
  const char* kFull = "Insufficient disk space for net\\msg.txt: incomplete listing deleted";
  const char* kWriteError = "Write error on net\\msg.txt: incomplete listing deleted";
  const char* kCouldOnlyEmpty =
      "Insufficient disk space for net\\msg.txt: incomplete listing emptied, it could not be "
      "deleted";
  const char* kNoSpace = "No space left on device";
  const Case cases[] = {
      {"full disk", FaultPlan().fillDisk("msg.txt"), kFull, kNoSpace, Left::nothing},
      {"full disk at once", FaultPlan().fillDisk("msg.txt", ENOSPC, 0), kFull, kNoSpace,
       Left::nothing},
      {"full disk inside the first block", FaultPlan().fillDisk("msg.txt", ENOSPC, 100), kFull,
       kNoSpace, Left::nothing},
      {"full disk after the first block", FaultPlan().fillDisk("msg.txt", ENOSPC, 70000), kFull,
       kNoSpace, Left::nothing},
      {"quota", FaultPlan().fillDisk("MSG.TXT", EDQUOT), kFull, "Disk quota exceeded",
       Left::nothing},
      {"write error", FaultPlan().fail(HostOperation::write, "msg.txt", DosError::writeFault, EIO),
       kWriteError, "Input/output error", Left::nothing},
      {"write error without a reason",
       FaultPlan().fail(HostOperation::write, "msg.txt", DosError::writeFault), kWriteError,
       nullptr, Left::nothing},
      {"close error",
       FaultPlan().fail(HostOperation::close, "msg.txt", DosError::generalFailure, EIO),
       kWriteError, "Input/output error", Left::nothing},
      {"full disk, file locked",
       FaultPlan().fillDisk("msg.txt").fail(HostOperation::remove, "msg.txt",
                                            DosError::sharingViolation),
       kCouldOnlyEmpty, kNoSpace, Left::emptyFile},
      {"full disk after the first block, file locked",
       FaultPlan()
           .fillDisk("msg.txt", ENOSPC, 70000)
           .fail(HostOperation::remove, "msg.txt", DosError::sharingViolation),
       kCouldOnlyEmpty, kNoSpace, Left::emptyFile},
      {"full disk, file locked and not to be emptied",
       FaultPlan()
           .fillDisk("msg.txt", ENOSPC, 70000)
           .fail(HostOperation::remove, "msg.txt", DosError::sharingViolation)
           .fail(HostOperation::truncate, "msg.txt", DosError::accessDenied),
       "Insufficient disk space for net\\msg.txt: incomplete listing could not be deleted",
       kNoSpace, Left::partOfTheListing, false},
  };
  addMessages(3000);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.oldListing)
      testing::writeFile(dir / "net" / "msg.txt", "old listing\r\n");
    else
      std::filesystem::remove(dir / "net" / "msg.txt");
    EXPECT_EQ(run(parseCommandLine("dir net\\*.msg>net\\msg.txt"), c.faults),
              ExitStatus::outputFailed);
    EXPECT_EQ(errors(), std::string(c.message) + "\r\n" +
                            testing::hostReasonLine(dir / "net", "msg.txt", c.reason));
    const bool left = c.left != Left::nothing;
    EXPECT_EQ(outputLeft(), left);
    if (left) {
      EXPECT_EQ(output().empty(), c.left == Left::emptyFile);
    }
    EXPECT_EQ(testing::fileNames(dir / "net").size(), 3000u + (left ? 1 : 0));
  }
}

// An output file that cannot be made: "File creation error", then the file
// as the host names it (the spelling found, a link itself) and why. A name
// that the interpreter refuses never reaches the host, and a host that tells
// no reason gets no second line.
TEST_F(DirectoryCommand, UncreatableOutputSaysWhichFileAndWhy) {
  using testing::FaultPlan;
  struct Case {
    const char* what;
    std::function<void(const std::filesystem::path& net)> plant;
    const char* output;  // after ">"
    FaultPlan faults;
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
       "net\\msg.txt",
       {},
       "net/msg.txt",
       "Permission denied"},
      {"dangling link",
       [](const std::filesystem::path& net) {
         std::filesystem::create_symlink(net / "gone", net / "msg.txt");
       },
       "net\\msg.txt",
       {},
       "net/msg.txt",
       kLink},
      {"dangling link in another letter case",
       [](const std::filesystem::path& net) {
         std::filesystem::create_symlink(net / "gone", net / "MSG.TXT");
       },
       "net\\msg.txt",
       {},
       "net/MSG.TXT",
       kLink},
      {"folder",
       [](const std::filesystem::path& net) { std::filesystem::create_directory(net / "Msg.Txt"); },
       "net\\msg.txt",
       {},
       "net/Msg.Txt",
       "Is a directory"},
      {"missing folder", nothing, "gone\\msg.txt", {}, "gone/msg.txt", "No such file or directory"},
      {"file on the way",
       nothing,
       "net\\1.msg\\msg.txt",
       {},
       "net/1.msg/msg.txt",
       "Not a directory"},
      {"full disk", nothing, "net\\msg.txt",
       FaultPlan().fail(HostOperation::create, "msg.txt", DosError::cannotMakeDirectoryEntry,
                        ENOSPC),
       "net/msg.txt", "No space left on device"},
      {"read-only file system", nothing, "net\\msg.txt",
       FaultPlan().fail(HostOperation::open, "msg.txt", DosError::writeProtected, EROFS),
       "net/msg.txt", "Read-only file system"},
      {"host without a reason", nothing, "net\\msg.txt",
       FaultPlan().fail(HostOperation::create, "msg.txt", DosError::accessDenied), "net/msg.txt",
       nullptr},
      {"name with wildcards", nothing, "net\\*.txt", {}, "", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove_all(dir / "net");
    std::filesystem::create_directory(dir / "net");
    testing::writeFile(dir / "net" / "1.msg", "x");
    c.plant(dir / "net");
    EXPECT_EQ(run(parseCommandLine(std::string("dir net\\*.msg>") + c.output), c.faults),
              ExitStatus::outputFailed);
    EXPECT_EQ(errors(), "File creation error\r\n" +
                            testing::hostReasonLine(dir.path(), c.hostName, c.reason));
  }
}

}  // namespace
}  // namespace kordu::command
