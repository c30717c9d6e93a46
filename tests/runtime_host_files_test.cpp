#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "runtime/host/posix_host_files.h"
#include "support/descriptor_count.h"
#include "support/files.h"
#include "support/locking_child.h"
#include "support/runtime_fixture.h"
#include "support/small_disk.h"

namespace kordu::runtime {
namespace {

using testing::anotherProcessCanLock;
using testing::fileNames;
using testing::LockingChild;
using testing::makeReadOnly;
using testing::openDescriptorCount;
using testing::readFile;
using testing::writeFile;

class HostFilesTest : public testing::RuntimeTest {
 protected:
  // Names are placed through dosPath first. Names that already carry a drive, such as "D:\x.txt",
  // are given to canonicalPath directly by the tests that need them.
  DosPath path(const std::string& name) { return names().canonicalPath(dosPath(name)); }

  // The bytes of the file that `name` opens, or the error of the open.
  std::string contentOf(const std::string& name) {
    HostOpen opened = files.open(path(name), Opening::read);
    if (opened.error != DosError::none)
      return "error " + std::to_string(static_cast<int>(opened.error));
    std::string bytes(64, '\0');
    HostTransfer read = files.read(opened.handle, std::span(bytes));
    files.close(opened.handle);
    bytes.resize(read.count);
    return bytes;
  }

  // The layer keeps a descriptor of each folder it resolved until it
  // forgets them; any other left open is a leak.
  int descriptorsOnceForgotten() {
    files.forget();
    return openDescriptorCount();
  }

  std::vector<std::string> hostNames(const DirectoryMatches& matches) {
    std::vector<std::string> names;
    for (const DirectoryEntry& entry : matches.entries)
      names.push_back(entry.hostName);
    return names;
  }

  // The folder "netmail" locked by `layer`, with the run's list "marked.dat"
  // in it, empty; the lock's handle.
  int lockTheListsFolder(PosixHostFiles& layer) {
    std::filesystem::create_directories(dir / "netmail");
    writeFile(dir / "netmail" / "marked.dat", "");
    HostFolderLock lock = layer.lockFolderOf(path("netmail\\marked.dat"), std::chrono::seconds(0));
    EXPECT_EQ(lock.error, DosError::none);
    return lock.handle;
  }

  // A handle of `layer` that opened the list for writing and wrote "abc".
  int listWrittenWithAbc(PosixHostFiles& layer) {
    HostOpen opened = layer.open(path("netmail\\marked.dat"), Opening::readWrite);
    EXPECT_EQ(opened.error, DosError::none);
    EXPECT_EQ(layer.write(opened.handle, std::string_view("abc")).count, 3u);
    return opened.handle;
  }

  PosixHostFiles files;
};

TEST_F(HostFilesTest, EveryComponentIsFoundWhateverItsCase) {
  struct Case {
    std::vector<std::string> hostFiles;  // each holds its own name
    std::string name;
    std::string found;
  };
  const Case cases[] = {
      {{"Fido/NetMail/12.msg"}, "FIDO\\NETMAIL\\12.msg", "Fido/NetMail/12.msg"},
      {{"Fido/NetMail/12.msg"}, "fido/netmail/12.MSG", "Fido/NetMail/12.msg"},
      {{"net/13.MSG"}, "NET\\13.msg", "net/13.MSG"},
      {{"net/14.Msg"}, "net\\14.mSG", "net/14.Msg"},
      // The caller's spelling first, then the upper-cased one, then the
      // first match in byte order.
      {{"a/a.txt", "a/A.TXT", "a/A.txt"}, "a\\a.txt", "a/a.txt"},
      {{"a/a.txt", "a/A.TXT", "a/A.txt"}, "a\\A.Txt", "a/A.TXT"},
      {{"b/b.TXT", "b/B.txt"}, "b\\b.txt", "b/B.txt"},
      {{"c/x", "C/x", "C/y"}, "C\\y", "C/y"},
      // An all-lower-case entry is found by any spelling, but a mixed-case
      // one comes before it in byte order.
      {{"d/sub/d.txt"}, "D\\SUB\\D.TXT", "d/sub/d.txt"},
      {{"e/e.txt", "e/E.txt", "e/e.Txt"}, "e\\e.TXT", "e/E.txt"},
      {{"f/f.txt", "f/f.Txt"}, "f\\F.TXT", "f/f.Txt"},
  };
  for (const Case& expected : cases) {
    SCOPED_TRACE(expected.name);
    std::filesystem::remove_all(dir / "case");
    for (const std::string& file : expected.hostFiles) {
      std::filesystem::create_directories((dir / "case" / file).parent_path());
      writeFile(dir / "case" / file, file);
    }
    PosixHostFiles fresh;
    HostOpen opened = fresh.open(path("case\\" + expected.name), Opening::read);
    ASSERT_EQ(opened.error, DosError::none);
    std::string bytes(64, '\0');
    bytes.resize(fresh.read(opened.handle, std::span(bytes)).count);
    fresh.close(opened.handle);
    EXPECT_EQ(bytes, expected.found);
  }
}

TEST_F(HostFilesTest, MissingFolderOnTheWayIsToldFromAMissingFile) {
  writeFile(dir / "file.txt", "x");
  std::filesystem::create_directory(dir / "Box");
  struct Case {
    std::string name;
    bool rooted;
    DosError error;
  };
  const Case cases[] = {
      {"missing.txt", false, DosError::fileNotFound},
      {"box\\missing.txt", false, DosError::fileNotFound},
      {"nowhere\\x.txt", false, DosError::pathNotFound},
      {"nowhere\\deeper\\x.txt", false, DosError::pathNotFound},
      {"file.txt\\x", false, DosError::pathNotFound},
      {"D:\\x.txt", true, DosError::pathNotFound},
  };
  for (const Case& expected : cases) {
    SCOPED_TRACE(expected.name);
    DosPath name = expected.rooted ? names().canonicalPath(expected.name) : path(expected.name);
    EXPECT_EQ(files.open(name, Opening::read).error, expected.error);
    EXPECT_EQ(files.findMatches(name, MatchKind::filesOnly).error, expected.error);
    EXPECT_EQ(files.resolve(name).error, expected.error);
  }
  EXPECT_EQ(files.create(path("nowhere\\x.txt")).error, DosError::pathNotFound);
  EXPECT_FALSE(std::filesystem::exists(dir / "nowhere"));
}

// Read-only is a file without any write permission bit, whoever would
// write it: a bit for the group or the others is enough to make it
// writable, and the program never writes a file that has none, also as
// root. Where the system itself refuses a writer (a file of another class,
// as a user who is not root), the layer refuses too.
TEST_F(HostFilesTest, ReadOnlyIsAFileWithoutAnyWriteBit) {
  struct Case {
    mode_t mode;
    bool readOnly;
  };
  const Case cases[] = {
      {0444, true}, {0400, true}, {0464, false}, {0446, false}, {0020, false}, {0644, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << std::oct << c.mode);
    writeFile(dir / "f.txt", "kept");
    ASSERT_EQ(::chmod((dir / "f.txt").c_str(), c.mode), 0);
    const bool systemLetsWrite = ::access((dir / "f.txt").c_str(), W_OK) == 0;
    const DosError expected =
        c.readOnly || !systemLetsWrite ? DosError::accessDenied : DosError::none;
    HostOpen opened = files.open(path("f.txt"), Opening::write);
    EXPECT_EQ(opened.error, expected);
    if (opened.error == DosError::none) files.close(opened.handle);
    DirectoryMatches matches = files.findMatches(path("f.txt"), MatchKind::filesOnly);
    ASSERT_EQ(matches.entries.size(), 1u);
    EXPECT_EQ(files.remove(path("f.txt"), theMatch(matches.entries[0])),
              c.readOnly ? DosError::accessDenied : DosError::none);
    EXPECT_EQ(std::filesystem::exists(dir / "f.txt"), c.readOnly);
    std::filesystem::remove(dir / "f.txt");
  }
}

// "bytes free" is what the user may still write, not what only root may:
// the blocks that the file system keeps back for root are no room for a
// listing. The free space moves while other programs write, a little.
TEST_F(HostFilesTest, FreeSpaceIsWhatTheUserMayStillWrite) {
  std::filesystem::create_directory(dir / "net");
  struct statvfs facts;
  ASSERT_EQ(::statvfs((dir / "net").c_str(), &facts), 0);
  const double available = static_cast<double>(facts.f_bavail) * facts.f_frsize;
  std::optional<std::uint64_t> free = files.freeSpace(path("net"));
  ASSERT_TRUE(free.has_value());
  EXPECT_NEAR(static_cast<double>(*free), available, 64.0 * 1024 * 1024);
  if (facts.f_bfree != facts.f_bavail) {
    EXPECT_GT(
        std::abs(static_cast<double>(*free) - static_cast<double>(facts.f_bfree) * facts.f_frsize),
        64.0 * 1024 * 1024)
        << "the blocks kept back for root are counted";
  }
}

TEST_F(HostFilesTest, ReadOnlyFileIsNeverOpenedForWritingNorDeleted) {
  writeFile(dir / "ro.txt", "kept");
  makeReadOnly(dir / "ro.txt");
  int descriptors = openDescriptorCount();
  EXPECT_EQ(files.open(path("ro.txt"), Opening::write).error, DosError::accessDenied);
  EXPECT_EQ(files.open(path("RO.TXT"), Opening::readWrite).error, DosError::accessDenied);
  EXPECT_EQ(files.create(path("ro.txt")).error, DosError::fileExists);
  DirectoryMatches matches = files.findMatches(path("ro.txt"), MatchKind::filesOnly);
  ASSERT_EQ(matches.entries.size(), 1u);
  EXPECT_EQ(files.remove(path("ro.txt"), theMatch(matches.entries[0])), DosError::accessDenied);
  // An opening for update judges the file at its first write: root's opening
  // goes through, and then neither a write nor a deletion does.
  HostOpen update = files.open(path("ro.txt"), Opening::records);
  if (update.error == DosError::none) {
    EXPECT_EQ(files.write(update.handle, std::string_view("x")).error, DosError::accessDenied);
    EXPECT_EQ(files.remove(path("ro.txt"), theOpenFile(update.handle)), DosError::accessDenied);
    files.close(update.handle);
  } else {
    EXPECT_EQ(update.error, DosError::accessDenied);
  }
  EXPECT_EQ(descriptorsOnceForgotten(), descriptors);
  EXPECT_EQ(contentOf("ro.txt"), "kept");
}

// A FIFO under a message's name opens for update without waiting, and is
// neither read, written nor deleted.
TEST_F(HostFilesTest, OpeningForUpdateJudgesTheFileAtItsFirstWrite) {
  ASSERT_EQ(::mkfifo((dir / "pipe.msg").c_str(), 0644), 0);
  int descriptors = openDescriptorCount();
  HostOpen update = files.open(path("pipe.msg"), Opening::records);
  ASSERT_EQ(update.error, DosError::none);
  std::array<char, 8> bytes;
  EXPECT_NE(files.read(update.handle, bytes).error, DosError::none);
  EXPECT_EQ(files.size(update.handle).error, DosError::none);
  EXPECT_EQ(files.write(update.handle, std::string_view("x")).error, DosError::accessDenied);
  EXPECT_EQ(files.remove(path("pipe.msg"), theOpenFile(update.handle)), DosError::accessDenied);
  files.close(update.handle);
  EXPECT_EQ(files.open(path("pipe.msg"), Opening::readWrite).error, DosError::accessDenied);
  EXPECT_EQ(descriptorsOnceForgotten(), descriptors);
  EXPECT_TRUE(std::filesystem::is_fifo(dir / "pipe.msg"));
}

// The layer answers the size from what it knows; the handle's own writes
// and cuts keep that up to date.
TEST_F(HostFilesTest, TheSizeFollowsTheHandlesOwnWritesAndCuts) {
  writeFile(dir / "grow.dat", "12345");
  for (bool forUpdate : {false, true}) {
    SCOPED_TRACE(forUpdate ? "opened for update" : "opened for reading and writing");
    writeFile(dir / "grow.dat", "12345");
    HostOpen opened = forUpdate ? files.open(path("grow.dat"), Opening::records)
                                : files.open(path("grow.dat"), Opening::readWrite);
    ASSERT_EQ(opened.error, DosError::none);
    int handle = opened.handle;
    EXPECT_EQ(files.size(handle).size, 5u);
    ASSERT_EQ(files.seek(handle, 3), DosError::none);
    EXPECT_EQ(files.write(handle, std::string_view("ab")).count, 2u);
    EXPECT_EQ(files.size(handle).size, 5u);
    EXPECT_EQ(files.write(handle, std::string_view("cdef")).count, 4u);
    EXPECT_EQ(files.size(handle).size, 9u);
    ASSERT_EQ(files.truncate(handle, 4), DosError::none);
    EXPECT_EQ(files.size(handle).size, 4u);
    ASSERT_EQ(files.seek(handle, 6), DosError::none);
    EXPECT_EQ(files.write(handle, std::string_view("g")).count, 1u);
    EXPECT_EQ(files.size(handle).size, 7u);
    files.close(handle);
    EXPECT_EQ(readFile(dir / "grow.dat"), std::string("123a\0\0g", 7));
  }
}

TEST_F(HostFilesTest, FolderIsNoFile) {
  std::filesystem::create_directory(dir / "folder");
  int descriptors = openDescriptorCount();
  for (Opening access : {Opening::read, Opening::write, Opening::readWrite}) {
    EXPECT_EQ(files.open(path("folder"), access).error, DosError::accessDenied);
  }
  EXPECT_EQ(files.open(path("folder"), Opening::records).error, DosError::accessDenied);
  EXPECT_EQ(files.open(names().canonicalPath("C:\\"), Opening::read).error, DosError::accessDenied);
  EXPECT_EQ(files.create(path("FOLDER")).error, DosError::fileExists);
  EXPECT_EQ(descriptorsOnceForgotten(), descriptors);
  EXPECT_TRUE(std::filesystem::is_directory(dir / "folder"));
}

// The message folder may be writable by another user, who may plant links
// to files elsewhere: a link is read as the file it names, but nothing is
// written or created through it, in any spelling. A link stands under its
// name as a file does, dangling or not.
TEST_F(HostFilesTest, LinkIsReadButNeverWrittenNorCreatedThrough) {
  std::filesystem::create_directory(dir / "elsewhere");
  writeFile(dir / "elsewhere" / "own.txt", "kept");
  std::filesystem::create_symlink(dir / "elsewhere" / "own.txt", dir / "link.txt");
  std::filesystem::create_symlink(dir / "elsewhere" / "new.txt", dir / "dangling.txt");
  int descriptors = openDescriptorCount();

  EXPECT_EQ(contentOf("LINK.TXT"), "kept");
  for (const char* name : {"link.txt", "LINK.TXT", "dangling.txt"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(files.open(path(name), Opening::write).error, DosError::accessDenied);
    EXPECT_EQ(files.open(path(name), Opening::readWrite).error, DosError::accessDenied);
    EXPECT_EQ(files.create(path(name)).error, DosError::fileExists);
  }
  EXPECT_EQ(descriptorsOnceForgotten(), descriptors);
  EXPECT_EQ(fileNames(dir / "elsewhere"), std::vector<std::string>{"own.txt"});
  EXPECT_EQ(readFile(dir / "elsewhere" / "own.txt"), "kept");
}

// Deleting by name whatever stands there: nothing is opened or followed,
// so a link goes itself and a FIFO goes without a wait; a folder, a
// read-only file and nothing at all are told apart.
TEST_F(HostFilesTest, RemoveNamedDeletesWhateverStandsUnderTheName) {
  std::filesystem::create_directory(dir / "elsewhere");
  writeFile(dir / "elsewhere" / "own.txt", "kept");
  makeReadOnly(dir / "elsewhere" / "own.txt");
  struct Case {
    const char* label;
    std::function<void(const std::filesystem::path&)> plant;
    const char* askedAs;
    DosError result;
    bool stays;
  };
  const Case cases[] = {
      {"regular file", [](const auto& at) { writeFile(at, "x"); }, "THING.TXT", DosError::none,
       false},
      {"link to a read-only file",
       [&](const auto& at) { std::filesystem::create_symlink(dir / "elsewhere" / "own.txt", at); },
       "thing.txt", DosError::none, false},
      {"dangling link",
       [&](const auto& at) { std::filesystem::create_symlink(dir / "elsewhere" / "gone.txt", at); },
       "THING.TXT", DosError::none, false},
      {"FIFO", [](const auto& at) { ASSERT_EQ(::mkfifo(at.c_str(), 0666), 0); }, "Thing.Txt",
       DosError::none, false},
      {"read-only file",
       [](const auto& at) {
         writeFile(at, "x");
         makeReadOnly(at);
       },
       "thing.txt", DosError::accessDenied, true},
      {"folder", [](const auto& at) { std::filesystem::create_directory(at); }, "thing.txt",
       DosError::accessDenied, true},
      {"nothing", [](const auto&) {}, "thing.txt", DosError::fileNotFound, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    c.plant(dir / "thing.txt");
    int descriptors = openDescriptorCount();
    EXPECT_EQ(files.remove(path(c.askedAs), whateverIsNamed()), c.result);
    EXPECT_EQ(descriptorsOnceForgotten(), descriptors);
    EXPECT_EQ(std::filesystem::symlink_status(dir / "thing.txt").type() !=
                  std::filesystem::file_type::not_found,
              c.stays);
    if (c.stays) std::filesystem::remove(dir / "thing.txt");
  }
  EXPECT_EQ(files.remove(path("nowhere\\thing.txt"), whateverIsNamed()), DosError::pathNotFound);
  EXPECT_EQ(fileNames(dir / "elsewhere"), std::vector<std::string>{"own.txt"});
  EXPECT_EQ(readFile(dir / "elsewhere" / "own.txt"), "kept");
}

// A FIFO under a file's name is no file: refused at once, never waited on
// (a wait would hang the test). A handle of a regular file transfers
// blocking, although it was opened without waiting.
TEST_F(HostFilesTest, FifoIsRefusedWithoutWaiting) {
  ASSERT_EQ(::mkfifo((dir / "pipe.msg").c_str(), 0666), 0);
  int descriptors = openDescriptorCount();
  for (Opening access : {Opening::read, Opening::write, Opening::readWrite}) {
    EXPECT_NE(files.open(path("pipe.msg"), access).error, DosError::none);
  }
  EXPECT_NE(files.create(path("PIPE.MSG")).error, DosError::none);
  EXPECT_EQ(descriptorsOnceForgotten(), descriptors);

  writeFile(dir / "1.msg", "x");
  HostOpen opened = files.open(path("1.msg"), Opening::readWrite);
  ASSERT_EQ(opened.error, DosError::none);
  EXPECT_EQ(::fcntl(opened.handle, F_GETFL) & O_NONBLOCK, 0);
  files.close(opened.handle);

  // Nor does a wildcard search show it, though its name fits.
  for (MatchKind kind : {MatchKind::filesOnly, MatchKind::filesAndDirectories}) {
    EXPECT_EQ(hostNames(files.findMatches(path("*.msg"), kind)), std::vector<std::string>{"1.msg"});
  }
}

TEST_F(HostFilesTest, AnotherProgramsLockIsASharingViolation) {
  writeFile(dir / "locked.msg", "x");
  struct Case {
    short lockType;
    DosError forReading;
    DosError forWriting;
  };
  const Case cases[] = {
      {F_WRLCK, DosError::sharingViolation, DosError::sharingViolation},
      {F_RDLCK, DosError::none, DosError::sharingViolation},
  };
  for (const Case& expected : cases) {
    SCOPED_TRACE(expected.lockType == F_WRLCK ? "write lock" : "read lock");
    int descriptors = openDescriptorCount();
    {
      LockingChild child(dir / "locked.msg", expected.lockType);
      ASSERT_TRUE(child.locked());
      HostOpen reading = files.open(path("locked.msg"), Opening::read);
      EXPECT_EQ(reading.error, expected.forReading);
      if (reading.error == DosError::none) {
        EXPECT_EQ(files.remove(path("locked.msg"), theOpenFile(reading.handle)),
                  DosError::sharingViolation);
        files.close(reading.handle);
      }
      EXPECT_EQ(files.open(path("locked.msg"), Opening::readWrite).error, expected.forWriting);
      EXPECT_EQ(files.open(path("locked.msg"), Opening::write).error, expected.forWriting);
      EXPECT_EQ(files.open(path("locked.msg"), Opening::records).error, expected.forWriting);
      // Deleting would pull the file away from under the other program.
      DirectoryMatches found = files.findMatches(path("locked.msg"), MatchKind::filesOnly);
      ASSERT_EQ(found.entries.size(), 1u);
      EXPECT_EQ(files.remove(path("locked.msg"), theMatch(found.entries[0])),
                DosError::sharingViolation);
    }
    EXPECT_EQ(descriptorsOnceForgotten(), descriptors);
  }
  HostOpen afterwards = files.open(path("locked.msg"), Opening::readWrite);
  EXPECT_EQ(afterwards.error, DosError::none);
  files.close(afterwards.handle);
}

// An opening to delete asks once about another program's lock and takes
// none of its own; a write lock of our own handle lets it open, and then
// stands in the deletion's way.
TEST_F(HostFilesTest, OpeningToDeleteAsksAboutEveryOtherLock) {
  struct Case {
    const char* what;
    std::function<void()> lockIt;
    DosError opened;
    DosError removed;
  };
  std::optional<LockingChild> child;
  std::optional<HostOpen> ours;
  const Case cases[] = {
      {"no lock", [] {}, DosError::none, DosError::none},
      {"another program's read lock", [&] { child.emplace(dir / "1.msg", F_RDLCK); },
       DosError::none, DosError::sharingViolation},
      {"another program's write lock", [&] { child.emplace(dir / "1.msg", F_WRLCK); },
       DosError::sharingViolation, DosError::none},
      {"a write lock of our own handle",
       [&] { ours = files.open(path("1.msg"), Opening::readWrite); }, DosError::none,
       DosError::sharingViolation},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    writeFile(dir / "1.msg", "x");
    int descriptors = openDescriptorCount();
    c.lockIt();
    HostOpen toDelete = files.open(path("1.msg"), Opening::toDelete);
    EXPECT_EQ(toDelete.error, c.opened);
    if (toDelete.error == DosError::none) {
      EXPECT_EQ(files.remove(path("1.msg"), theOpenFile(toDelete.handle)), c.removed);
      EXPECT_EQ(std::filesystem::exists(dir / "1.msg"), c.removed != DosError::none);
      files.close(toDelete.handle);
    }
    if (ours) files.close(ours->handle);
    ours.reset();
    child.reset();
    EXPECT_EQ(descriptorsOnceForgotten(), descriptors);
  }
}

// What an opening learned for later goes with its handle: the system gives
// the number of a closed handle again, and the next opening under it starts
// afresh.
TEST_F(HostFilesTest, AClosedHandleLeavesNothingToTheNextOpeningOfItsNumber) {
  ASSERT_EQ(::mkfifo((dir / "pipe.msg").c_str(), 0644), 0);
  writeFile(dir / "1.msg", "x");
  writeFile(dir / "locked.msg", "y");
  HostOpen pipe = files.open(path("pipe.msg"), Opening::records);
  ASSERT_EQ(pipe.error, DosError::none);
  EXPECT_EQ(files.size(pipe.handle).error, DosError::none);  // judged: no file to write
  files.close(pipe.handle);
  HostOpen message = files.open(path("1.msg"), Opening::records);
  ASSERT_EQ(message.handle, pipe.handle);
  EXPECT_EQ(files.write(message.handle, std::string_view("z")).error, DosError::none);
  files.close(message.handle);
  EXPECT_EQ(readFile(dir / "1.msg"), "z");

  LockingChild child(dir / "locked.msg", F_RDLCK);
  ASSERT_TRUE(child.locked());
  HostOpen locked = files.open(path("locked.msg"), Opening::toDelete);
  ASSERT_EQ(locked.error, DosError::none);
  files.close(locked.handle);
  HostOpen free = files.open(path("1.msg"), Opening::read);
  ASSERT_EQ(free.handle, locked.handle);
  EXPECT_EQ(files.remove(path("1.msg"), theOpenFile(free.handle)), DosError::none);
  files.close(free.handle);
  EXPECT_FALSE(std::filesystem::exists(dir / "1.msg"));
}

// Openings for update learn which file they hold only when a lock
// conflicts; they must still know their own file from another program's.
TEST_F(HostFilesTest, TheProgramsOwnHandlesNeverConflict) {
  writeFile(dir / "mine.msg", "x");
  writeFile(dir / "other.msg", "y");
  for (bool forUpdate : {false, true}) {
    SCOPED_TRACE(forUpdate ? "opened for update" : "opened for reading and writing");
    auto openForWriting = [&](const std::string& name) {
      return forUpdate ? files.open(path(name), Opening::records)
                       : files.open(path(name), Opening::readWrite);
    };
    HostOpen elsewhere = openForWriting("other.msg");
    HostOpen first = openForWriting("mine.msg");
    HostOpen second = files.open(path("MINE.MSG"), Opening::read);
    HostOpen third = openForWriting("mine.msg");
    ASSERT_EQ(elsewhere.error, DosError::none);
    ASSERT_EQ(first.error, DosError::none);
    ASSERT_EQ(second.error, DosError::none);
    ASSERT_EQ(third.error, DosError::none);
    EXPECT_FALSE(anotherProcessCanLock(dir / "mine.msg"));
    // The handle that took the lock goes first; the others still keep the
    // file from other programs.
    files.close(first.handle);
    EXPECT_FALSE(anotherProcessCanLock(dir / "mine.msg"));
    files.close(second.handle);
    EXPECT_FALSE(anotherProcessCanLock(dir / "mine.msg"));
    files.close(third.handle);
    EXPECT_TRUE(anotherProcessCanLock(dir / "mine.msg"));
    EXPECT_FALSE(anotherProcessCanLock(dir / "other.msg"));
    files.close(elsewhere.handle);
    EXPECT_TRUE(anotherProcessCanLock(dir / "other.msg"));
  }
}

// Whether another process could lock the folder now, as another run does.
bool anotherProcessCanLockFolder(const std::filesystem::path& folder) {
  // flock belongs to an open file description. The child opens the folder anew instead of using an
  // inherited descriptor, so it competes like a stranger. LOCK_NB makes it answer at once.
  pid_t child = ::fork();
  if (child == 0) {
    int handle = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY);
    ::_exit(handle >= 0 && ::flock(handle, LOCK_EX | LOCK_NB) == 0 ? 0 : 1);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The lock is on the folder that holds the name's last component, found
// whatever the name's case; it adds nothing to the folder, a command the
// program starts does not inherit it, and a second taker meets it.
TEST_F(HostFilesTest, FolderLockHoldsOffEveryOtherTaker) {
  std::filesystem::create_directory(dir / "netmail");
  int descriptors = openDescriptorCount();
  // The file marked.dat does not exist and need not; only the folder before it matters. Zero
  // seconds means that a held lock is reported without waiting.
  HostFolderLock lock = files.lockFolderOf(path("NETMAIL\\marked.dat"), std::chrono::seconds(0));
  ASSERT_EQ(lock.error, DosError::none);
  EXPECT_NE(::fcntl(lock.handle, F_GETFD) & FD_CLOEXEC, 0);
  EXPECT_FALSE(anotherProcessCanLockFolder(dir / "netmail"));
  // The second taker is the same layer in the same process, with another spelling and another file
  // name, and is still refused. It gets -1, so there is nothing to release for it.
  HostFolderLock second = files.lockFolderOf(path("netmail\\msg.txt"), std::chrono::seconds(0));
  EXPECT_EQ(second.error, DosError::sharingViolation);
  EXPECT_EQ(second.handle, -1);
  // The folder is still empty: the lock leaves no lock file that a listing could show.
  EXPECT_EQ(fileNames(dir / "netmail"), std::vector<std::string>{});
  files.releaseFolderLock(lock.handle);
  EXPECT_TRUE(anotherProcessCanLockFolder(dir / "netmail"));
  EXPECT_EQ(descriptorsOnceForgotten(), descriptors);
}

// A lock that another process lets go of while the layer waits is taken.
TEST_F(HostFilesTest, FolderLockWaitsForAnotherTaker) {
  std::filesystem::create_directory(dir / "netmail");
  // The child uses this pipe to say that it holds the lock. Without it the parent could ask first
  // and succeed without ever having waited.
  int held[2];
  ASSERT_EQ(::pipe(held), 0);
  pid_t child = ::fork();
  if (child == 0) {
    int handle = ::open((dir / "netmail").c_str(), O_RDONLY | O_DIRECTORY);
    ::flock(handle, LOCK_EX);
    char ready = 'x';
    // The byte is sent only after flock has returned. Leaving through _exit then closes the folder
    // and releases the lock.
    if (::write(held[1], &ready, 1) != 1) ::_exit(1);
    ::usleep(200'000);
    ::_exit(0);
  }
  char ready = 0;
  ASSERT_EQ(::read(held[0], &ready, 1), 1);
  // The limit of 30 seconds is far above the child's 200 milliseconds, so a slow machine does not
  // turn the wait into a failure.
  HostFolderLock lock = files.lockFolderOf(path("netmail\\marked.dat"), std::chrono::seconds(30));
  EXPECT_EQ(lock.error, DosError::none);
  files.releaseFolderLock(lock.handle);
  ::waitpid(child, nullptr, 0);
  ::close(held[0]);
  ::close(held[1]);
}

// A folder that cannot be had is not locked, and the error says why.
TEST_F(HostFilesTest, FolderLockOfAFolderThatIsNotThere) {
  writeFile(dir / "plain", "x");
  int descriptors = openDescriptorCount();
  // The three names fail in different ways: a missing folder, a plain file used as a folder, and a
  // missing folder above another one. The error is the same for all.
  for (const char* name :
       {"nowhere\\marked.dat", "plain\\marked.dat", "nowhere\\sub\\marked.dat"}) {
    SCOPED_TRACE(name);
    HostFolderLock lock = files.lockFolderOf(path(name), std::chrono::seconds(0));
    EXPECT_EQ(lock.error, DosError::pathNotFound);
    EXPECT_EQ(lock.handle, -1);
  }
  EXPECT_EQ(descriptorsOnceForgotten(), descriptors);
}

// The list that the run writes in the folder it holds locked is the run's
// alone while it runs no command: its next opening for writing answers from
// what the layer kept at its close, even when another program wrote it
// meanwhile. Every change that the layer hears of has the file looked at
// again, so that what another program writes after it is seen.
TEST_F(HostFilesTest, TheRunsListIsLookedAtAgainAfterEveryChangeTheLayerHearsOf) {
  const DosPath list = path("netmail\\marked.dat");
  const std::string theirs = "another program's list";
  struct Case {
    const char* what;
    std::function<void(PosixHostFiles&, int&)> event;
    bool keptAnswers;
  };
  const Case cases[] = {
      {"nothing", [](PosixHostFiles&, int&) {}, true},
      {"an opening that only reads it",
       [&](PosixHostFiles& layer, int&) { layer.close(layer.open(list, Opening::read).handle); },
       true},
      {"a command", [](PosixHostFiles& layer, int&) { layer.distrust(); }, false},
      {"forgetting", [](PosixHostFiles& layer, int&) { layer.forget(); }, false},
      {"a creation of another file",
       [&](PosixHostFiles& layer, int&) { layer.create(path("netmail\\new.msg")); }, false},
      {"a write through another handle",
       [&](PosixHostFiles& layer, int&) {
         int handle = layer.open(list, Opening::records).handle;
         layer.write(handle, std::string_view("x"));
         layer.close(handle);
       },
       false},
      {"a cut through another handle",
       [&](PosixHostFiles& layer, int&) {
         int handle = layer.open(list, Opening::records).handle;
         layer.truncate(handle, 2);
         layer.close(handle);
       },
       false},
      {"its deletion by name",
       [&](PosixHostFiles& layer, int&) { layer.remove(list, whateverIsNamed()); }, false},
      {"its deletion through a handle",
       [&](PosixHostFiles& layer, int&) {
         int handle = layer.open(list, Opening::toDelete).handle;
         layer.remove(list, theOpenFile(handle));
         layer.close(handle);
       },
       false},
      {"the folder's lock let go and taken again",
       [&](PosixHostFiles& layer, int& lock) {
         layer.releaseFolderLock(lock);
         lock = layer.lockFolderOf(list, std::chrono::seconds(0)).handle;
       },
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PosixHostFiles layer;
    int lock = lockTheListsFolder(layer);
    layer.close(listWrittenWithAbc(layer));

    c.event(layer, lock);
    writeFile(dir / "netmail" / "marked.dat", theirs);
    HostOpen reopened = layer.open(list, Opening::readWrite);
    ASSERT_EQ(reopened.error, DosError::none);
    std::string bytes(64, '\0');
    bytes.resize(layer.read(reopened.handle, std::span(bytes)).count);
    EXPECT_EQ(layer.size(reopened.handle).size, c.keptAnswers ? 3u : theirs.size());
    EXPECT_EQ(bytes, c.keptAnswers ? "abc" : theirs);
    layer.close(reopened.handle);
    layer.releaseFolderLock(lock);
  }
}

// The list reopened from what the layer kept still takes its lock: another
// program's refuses the opening, and our own shows it to the others.
TEST_F(HostFilesTest, TheRunsListReopenedStillTakesItsLock) {
  const DosPath list = path("netmail\\marked.dat");
  int lock = lockTheListsFolder(files);
  files.close(listWrittenWithAbc(files));
  {
    LockingChild child(dir / "netmail" / "marked.dat", F_RDLCK);
    ASSERT_TRUE(child.locked());
    EXPECT_EQ(files.open(list, Opening::readWrite).error, DosError::sharingViolation);
  }
  HostOpen reopened = files.open(list, Opening::readWrite);
  ASSERT_EQ(reopened.error, DosError::none);
  EXPECT_FALSE(anotherProcessCanLock(dir / "netmail" / "marked.dat"));
  files.close(reopened.handle);
  EXPECT_TRUE(anotherProcessCanLock(dir / "netmail" / "marked.dat"));
  files.releaseFolderLock(lock);
}

// Two handles of ours that write the run's list each see what the other
// wrote: neither answers a read from what it wrote itself.
TEST_F(HostFilesTest, TwoHandlesOnTheRunsListSeeEachOthersWrites) {
  const DosPath list = path("netmail\\marked.dat");
  int lock = lockTheListsFolder(files);
  int first = listWrittenWithAbc(files);
  HostOpen second = files.open(list, Opening::readWrite);
  ASSERT_EQ(second.error, DosError::none);
  ASSERT_EQ(files.write(second.handle, std::string_view("XY")).count, 2u);
  ASSERT_EQ(files.seek(first, 0), DosError::none);
  std::string bytes(8, '\0');
  bytes.resize(files.read(first, std::span(bytes)).count);
  EXPECT_EQ(bytes, "XYc");
  files.close(second.handle);
  files.close(first);
  files.releaseFolderLock(lock);
}

// A file is created new or not at all: one that stands under the name in
// any spelling by then (another program stored it meanwhile) keeps every
// byte.
TEST_F(HostFilesTest, CreateGivesTheCallersSpellingAndLeavesAnExistingFile) {
  EXPECT_EQ(files.create(path("New.Txt")).error, DosError::none);
  EXPECT_EQ(fileNames(dir.path()), std::vector<std::string>{"New.Txt"});
  writeFile(dir / "New.Txt", "old contents");
  HostStatus again = files.create(path("NEW.TXT"));
  EXPECT_EQ(again.error, DosError::fileExists);
  EXPECT_EQ(again.hostErrno, EEXIST);
  EXPECT_EQ(fileNames(dir.path()), std::vector<std::string>{"New.Txt"});
  EXPECT_EQ(readFile(dir / "New.Txt"), "old contents");
}

// A mask that takes every write bit away would make a read-only file that
// the program could neither write nor delete, and that every later run
// would meet: the creation is refused and leaves nothing behind.
TEST_F(HostFilesTest, CreationThatTheMaskMakesReadOnlyLeavesNothing) {
  struct Case {
    mode_t mask;
    DosError error;
    std::vector<std::string> left;
  };
  const Case cases[] = {
      {0222, DosError::accessDenied, {}},
      {0277, DosError::accessDenied, {}},
      {0022, DosError::none, {"made.txt"}},
      {0202, DosError::none, {"made.txt"}},  // the group may still write it
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mask);
    std::filesystem::remove(dir / "made.txt");
    mode_t before = ::umask(c.mask);
    HostStatus created = files.create(path("made.txt"));
    ::umask(before);
    EXPECT_EQ(created.error, c.error);
    EXPECT_EQ(fileNames(dir.path()), c.left);
  }
}

TEST_F(HostFilesTest, WildcardsMatchShortNamesInDosOrder) {
  for (std::string name :
       {"1.msg", "2.MSG", "10.msg", "readme", "long-name.message", "a.b.c", ".hidden", "name."}) {
    writeFile(dir / name, name);
  }
  std::filesystem::create_directory(dir / "sub");
  std::filesystem::create_directory(dir / "box.msg");
  struct Case {
    std::string pattern;
    MatchKind kind;
    std::vector<std::string> names;
  };
  // A pattern without a dot matches names without an extension, so "*" finds readme but not 1.msg,
  // while "*.*" finds both. The order goes by name as text, which puts 10 before 2. Names such as
  // a.b.c, .hidden and "name." do not appear in any listing.
  const Case cases[] = {
      {"*.msg", MatchKind::filesOnly, {"1.msg", "10.msg", "2.MSG"}},
      {"*.MSG", MatchKind::filesAndDirectories, {"1.msg", "10.msg", "2.MSG", "box.msg"}},
      {"?.msg", MatchKind::filesOnly, {"1.msg", "2.MSG"}},
      {"*", MatchKind::filesOnly, {"readme"}},
      {"*", MatchKind::filesAndDirectories, {"readme", "sub"}},
      {"*.*",
       MatchKind::filesAndDirectories,
       {"1.msg", "10.msg", "2.MSG", "box.msg", "readme", "sub"}},
      {"LONG-NAME.MESSAGE", MatchKind::filesOnly, {"long-name.message"}},
      {"sub", MatchKind::filesAndDirectories, {"sub"}},
  };
  for (const Case& expected : cases) {
    SCOPED_TRACE(expected.pattern);
    DirectoryMatches matches = files.findMatches(path(expected.pattern), expected.kind);
    EXPECT_EQ(matches.error, DosError::none);
    EXPECT_EQ(hostNames(matches), expected.names);
  }
  // "sub" exists, but as a folder, so a search for files only reports it as not found.
  for (std::string pattern : {"*.zzz", "sub", "nothing"}) {
    SCOPED_TRACE(pattern);
    EXPECT_EQ(files.findMatches(path(pattern), MatchKind::filesOnly).error, DosError::fileNotFound);
  }
  // The listing leaves out a name that does not fit 8.3, also by its name.
  EXPECT_EQ(files.findMatches(path("long-name.message"), MatchKind::filesAndDirectories).error,
            DosError::fileNotFound);
}

TEST_F(HostFilesTest, EntriesCarryTheFactsTheListingShows) {
  writeFile(dir / "2.Msg", std::string(190, 'x'));
  std::filesystem::create_directory(dir / "sub");
  DirectoryMatches matches = files.findMatches(path("*.*"), MatchKind::filesAndDirectories);
  // The entries come sorted, so the message "2" is first and the folder "SUB" second; the checks
  // below rely on these positions.
  ASSERT_EQ(matches.entries.size(), 2u);
  DirectoryEntry message = matches.entries[0];
  EXPECT_EQ(message.hostName, "2.Msg");
  EXPECT_EQ(message.baseName, "2");
  EXPECT_EQ(message.extension, "MSG");
  EXPECT_EQ(message.size, 190u);
  EXPECT_FALSE(message.isDirectory);
  auto modified = std::filesystem::last_write_time(dir / "2.Msg");
  // The epoch of file_clock differs between libraries. The time is converted to the system clock
  // first, so that the seconds count from 1970 like those in the entry.
  auto seconds = std::chrono::duration_cast<std::chrono::seconds>(
      std::chrono::file_clock::to_sys(modified).time_since_epoch());
  EXPECT_EQ(message.modifiedSeconds, seconds.count());
  DirectoryEntry folder = matches.entries[1];
  // The DOS name is given in upper case, as with "MSG" above, while hostName keeps the spelling on
  // disk.
  EXPECT_EQ(folder.baseName, "SUB");
  EXPECT_TRUE(folder.isDirectory);
}

TEST_F(HostFilesTest, OwnCreatesAndDeletesKeepTheLookupUpToDate) {
  // A missing name lists the folder once; the program's own new file is
  // found afterwards in any spelling.
  EXPECT_EQ(files.open(path("made.txt"), Opening::read).error, DosError::fileNotFound);
  ASSERT_EQ(files.create(path("Made.txt")).error, DosError::none);
  EXPECT_EQ(contentOf("MADE.txt"), "");

  writeFile(dir / "Foo.Txt", "foo");
  files.forget();
  EXPECT_EQ(contentOf("foo.txt"), "foo");
  DirectoryMatches matches = files.findMatches(path("foo.txt"), MatchKind::filesOnly);
  ASSERT_EQ(matches.entries.size(), 1u);
  ASSERT_EQ(files.remove(path("foo.txt"), theMatch(matches.entries[0])), DosError::none);
  EXPECT_EQ(files.open(path("foo.txt"), Opening::read).error, DosError::fileNotFound);
  EXPECT_EQ(fileNames(dir.path()), std::vector<std::string>{"Made.txt"});

  // Once the program deleted the mixed-case match, the all-lower-case one
  // that came after it is found.
  writeFile(dir / "bar.txt", "lower");
  writeFile(dir / "Bar.Txt", "mixed");
  files.forget();
  EXPECT_EQ(contentOf("BAR.TXT"), "mixed");
  matches = files.findMatches(path("bar.TXT"), MatchKind::filesOnly);
  ASSERT_EQ(hostNames(matches), std::vector<std::string>{"Bar.Txt"});
  ASSERT_EQ(files.remove(path("bar.TXT"), theMatch(matches.entries[0])), DosError::none);
  EXPECT_EQ(contentOf("BAR.TXT"), "lower");
}

TEST_F(HostFilesTest, ForgettingFindsWhatAnotherProgramMade) {
  EXPECT_EQ(files.open(path("gone.txt"), Opening::read).error, DosError::fileNotFound);
  writeFile(dir / "Gone.Txt", "back");
  files.forget();
  EXPECT_EQ(contentOf("gone.txt"), "back");
}

// The layer works inside each folder through a descriptor it keeps until it
// forgets; afterwards the name leads to whatever folder holds it now, found
// by the exact spelling or case-insensitively.
TEST_F(HostFilesTest, ForgettingFollowsAFolderThatAnotherProgramReplaced) {
  for (const std::string spelling : {"net", "Net"}) {
    SCOPED_TRACE(spelling);
    std::filesystem::create_directory(dir / spelling);
    writeFile(dir / spelling / "1.msg", "old");
    EXPECT_EQ(contentOf(spelling + "\\1.MSG"), "old");
    std::filesystem::rename(dir / spelling, dir / "was");
    std::filesystem::create_directory(dir / spelling);
    writeFile(dir / spelling / "1.msg", "new");
    files.forget();

    EXPECT_EQ(contentOf("NET\\1.msg"), "new");
    ASSERT_EQ(files.create(path("net\\2.msg")).error, DosError::none);
    DirectoryMatches found = files.findMatches(path("NET\\1.MSG"), MatchKind::filesOnly);
    ASSERT_EQ(found.entries.size(), 1u);
    ASSERT_EQ(files.remove(path("NET\\1.MSG"), theMatch(found.entries[0])), DosError::none);
    EXPECT_EQ(fileNames(dir / spelling), std::vector<std::string>{"2.msg"});
    EXPECT_EQ(readFile(dir / "was" / "1.msg"), "old");
    files.forget();
    std::filesystem::remove_all(dir / spelling);
    std::filesystem::remove_all(dir / "was");
  }
}

TEST_F(HostFilesTest, FullDiskIsAShortWrite) {
  testing::SmallDisk disk(dir / "disk", "size=64k");
  if (!disk.available()) GTEST_SKIP() << "mounting a small tmpfs needs root";
  ASSERT_EQ(files.create(path("disk\\big.dat")).error, DosError::none);
  HostOpen opened = files.open(path("disk\\big.dat"), Opening::write);
  ASSERT_EQ(opened.error, DosError::none);
  std::string bytes(256 * 1024, 'x');
  HostTransfer written = files.write(opened.handle, bytes);
  EXPECT_EQ(written.error, DosError::none);
  EXPECT_LT(written.count, bytes.size());
  EXPECT_EQ(written.hostErrno, ENOSPC);
  files.close(opened.handle);
}

// A write refused by the system is its error, not a short write that would
// pass for a full disk; nothing is written.
TEST_F(HostFilesTest, WriteOnAHandleOpenedForReadingIsTheSystemsError) {
  writeFile(dir / "1.msg", "kept");
  HostOpen opened = files.open(path("1.msg"), Opening::read);
  ASSERT_EQ(opened.error, DosError::none);
  HostTransfer written = files.write(opened.handle, std::string_view("changed"));
  EXPECT_EQ(written.error, DosError::accessDenied);
  EXPECT_EQ(written.count, 0u);
  EXPECT_EQ(written.hostErrno, EBADF);
  std::array<char, 8> bytes;
  EXPECT_EQ(files.read(opened.handle, bytes).count, 4u);
  files.close(opened.handle);
  EXPECT_EQ(readFile(dir / "1.msg"), "kept");
}

TEST_F(HostFilesTest, FullDirectoryCannotMakeAnEntry) {
  testing::SmallDisk disk(dir / "disk", "size=64k,nr_inodes=2");
  if (!disk.available()) GTEST_SKIP() << "mounting a small tmpfs needs root";
  HostStatus created;
  for (int number = 1; number <= 4 && created.error == DosError::none; ++number) {
    created = files.create(path("disk\\" + std::to_string(number) + ".msg"));
  }
  EXPECT_EQ(created.error, DosError::cannotMakeDirectoryEntry);
  EXPECT_EQ(created.hostErrno, ENOSPC);
}

}  // namespace
}  // namespace kordu::runtime
