// kordu-command run as kordu runs it: "/C dir PATTERN>FILE" in a folder.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "support/files.h"
#include "support/interpreter_output.h"
#include "support/run_program.h"
#include "support/small_disk.h"
#include "support/temp_dir.h"

namespace kordu::testing {
namespace {

namespace fs = std::filesystem;

class CommandListing : public TempDirTest {
 protected:
  ProgramRun commandRun(const std::string& text) const {
    return {
        .program = KORDU_COMMAND_BINARY, .arguments = {"/C", text}, .workingDirectory = dir.path()};
  }
  ProgramResult runCommand(const std::string& text) { return runProgram(commandRun(text)); }
  void touch(const std::string& name, std::size_t size = 0) {
    fs::create_directories((dir / name).parent_path());
    writeFile(dir / name, std::string(size, 'x'));
  }
  ProgramResult runCommand(const std::string& text, std::string& errors) {
    return runCapturingErrors(commandRun(text), errors);
  }
  // Runs `run` with its standard error going into `errors`.
  ProgramResult runCapturingErrors(const ProgramRun& run, std::string& errors) {
    fs::path errorFile = dir.path().parent_path() / (dir.path().filename().string() + ".err");
    int saved = ::dup(STDERR_FILENO);
    int file = ::open(errorFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    ::dup2(file, STDERR_FILENO);
    ::close(file);
    ProgramResult result = runProgram(run);
    ::dup2(saved, STDERR_FILENO);
    ::close(saved);
    errors = readFile(errorFile);
    fs::remove(errorFile);
    return result;
  }
};

// What each entry of a folder is, without following links: a file's bytes,
// "<dir>" with what it holds, "<fifo>", or "-> TARGET" for a link.
std::map<std::string, std::string> entriesOf(const fs::path& folder) {
  // Sorted by name, so two snapshots compare equal whatever order the folder is read in.
  std::map<std::string, std::string> entries;
  for (const auto& entry : fs::directory_iterator(folder)) {
    std::string& what = entries[entry.path().filename().string()];
    // symlink_status looks at the entry itself. Following links would describe the target, and a
    // link swapped for a regular file with the same bytes would go unnoticed.
    fs::file_status status = entry.symlink_status();
    if (fs::is_symlink(status)) {
      what = "-> " + fs::read_symlink(entry.path()).string();
    } else if (fs::is_directory(status)) {
      what = "<dir>";
      // Goes down the whole tree: a folder with a four-byte kept.txt becomes "<dir>
      // kept.txt=xxxx", so a change deep inside shows in the top entry.
      for (const auto& [name, inside] : entriesOf(entry.path()))
        what += " " + name + "=" + inside;
    } else if (fs::is_fifo(status)) {
      what = "<fifo>";
    } else {
      what = readFile(entry.path());
    }
  }
  return entries;
}

// Heading and closing lines are empty or begin with a blank. "File not found" would pass as an
// entry here, so tests that expect it compare the whole text instead.
bool isEntryLine(const std::string& line) {
  return !line.empty() && line[0] != ' ';
}

// "12.MSG" from the columns of an entry line: base name in 1 to 8, a blank in
// 9, the extension from 10.
std::string nameOf(const std::string& line) {
  EXPECT_GE(line.size(), 12u) << line;
  EXPECT_EQ(line[8], ' ') << line;
  // For a field of blanks find_last_not_of gives npos, and npos + 1 is 0, so the whole text is
  // erased. That is how an entry without an extension gets an empty one, and nameOf then leaves
  // out the dot.
  auto trim = [](std::string text) { return text.erase(text.find_last_not_of(' ') + 1); };
  std::string base = trim(line.substr(0, 8));
  std::string extension = trim(line.substr(9, 3));
  return extension.empty() ? base : base + "." + extension;
}

std::vector<std::string> listedNames(const std::string& listing) {
  std::vector<std::string> names;
  for (const std::string& line : crlfLinesOf(listing)) {
    if (isEntryLine(line)) names.push_back(nameOf(line));
  }
  return names;
}

TEST_F(CommandListing, ListsMatchingFilesSortedIntoTheFile) {
  for (const char* name : {"2.msg", "12.msg", "1.msg", "100.MSG", "notes.txt", "3.msgx"}) {
    touch(std::string("netmail/") + name, 190);
  }
  ProgramResult result = runCommand("dir netmail\\*.msg>netmail\\msg.txt");
  EXPECT_EQ(result.output, "");
  EXPECT_EQ(result.exitStatus, 0);

  std::string listing = readFile(dir / "netmail" / "msg.txt");
  EXPECT_EQ(listedNames(listing),
            (std::vector<std::string>{"1.MSG", "100.MSG", "12.MSG", "2.MSG"}));
  std::vector<std::string> lines = crlfLinesOf(listing);
  ASSERT_GE(lines.size(), 4u);
  EXPECT_EQ(lines[0], " Volume in drive C has no label");
  EXPECT_EQ(
      lines[1], " Directory of C:" + [&] {
        std::string folder;
        for (const auto& part : fs::canonical(dir / "netmail").relative_path()) {
          std::string upper = part.string();
          for (char& c : upper)
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
          folder += "\\" + upper;
        }
        return folder;
      }());
  EXPECT_EQ(lines[2], "");
  for (const std::string& line : lines) {
    if (isEntryLine(line)) {
      EXPECT_NE(line.find(" 190 "), std::string::npos) << line;
    }
  }
}

TEST_F(CommandListing, ShowsHostNamesUpperCasedAndLeavesOutNamesBeyondEightThree) {
  // The limits are tested closely: 12345678.msg has just eight letters and is shown, 123456789.msg
  // has one more and is not. A second dot, a leading dot or a long extension also keeps a name
  // out; none is shortened to fit.
  for (const char* name : {"abc.msg", "Mixed.Msg", "123456789.msg", "verylongname.msg", "a.b.msg",
                           ".hidden.msg", "7.message", "12345678.msg"}) {
    touch(name);
  }
  ProgramResult result = runCommand("dir *.*");
  EXPECT_EQ(result.exitStatus, 0);
  EXPECT_EQ(listedNames(result.output),
            (std::vector<std::string>{"12345678.MSG", "ABC.MSG", "MIXED.MSG"}));
}

TEST_F(CommandListing, ShowsFoldersWithDirMark) {
  touch("1.msg", 5);
  fs::create_directory(dir / "outbound");
  fs::create_directory(dir / "in.box");
  ProgramResult result = runCommand("dir *.*");
  std::vector<std::string> entries;
  for (const std::string& line : crlfLinesOf(result.output)) {
    if (isEntryLine(line)) entries.push_back(line.substr(0, 22));
  }
  EXPECT_EQ(entries, (std::vector<std::string>{"1        MSG         5", "IN       BOX <DIR>    ",
                                               "OUTBOUND     <DIR>    "}));
}

TEST_F(CommandListing, RedirectionTruncatesAnOldFile) {
  touch("1.msg");
  // Far longer than the new listing, so writing over it without emptying it first would leave the
  // Z's or OLD LINE behind the new text.
  writeFile(dir / "msg.txt", std::string(100000, 'Z') + "\r\nOLD LINE\r\n");
  runCommand("dir *.msg > msg.txt");
  std::string listing = readFile(dir / "msg.txt");
  // Longer than the random part of the test folder's name, which the
  // listing shows.
  EXPECT_EQ(listing.find("ZZZZZZZZ"), std::string::npos);
  EXPECT_EQ(listing.find("OLD"), std::string::npos);
  EXPECT_EQ(listedNames(listing), std::vector<std::string>{"1.MSG"});
}

TEST_F(CommandListing, NothingMatchingIsFileNotFound) {
  touch("netmail/notes.txt");
  fs::create_directory(dir / "empty");
  struct Case {
    const char* command;
    const char* listing;
  };
  const Case cases[] = {
      {"dir netmail\\*.msg>netmail\\msg.txt", "File not found\r\n"},
      {"dir missing\\*.msg>netmail\\msg.txt", "File not found\r\n"},
      {"dir C:\\no\\such\\folder\\*.msg>netmail\\msg.txt", "File not found\r\n"},
      {"dir empty>netmail\\msg.txt", "File not found\r\n"},
      {"dir netmail\\a\"b>netmail\\msg.txt", "File not found\r\n"},
      {"dir D:\\netmail\\*.msg>netmail\\msg.txt", "File not found\r\n"},
      {"dir D:*.msg>netmail\\msg.txt", "Invalid drive\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    fs::remove(dir / "netmail" / "msg.txt");
    ProgramResult result = runCommand(c.command);
    EXPECT_EQ(result.output, "");
    EXPECT_EQ(result.exitStatus, 1);
    ASSERT_TRUE(fs::exists(dir / "netmail" / "msg.txt"));
    EXPECT_EQ(readFile(dir / "netmail" / "msg.txt"), c.listing);
  }
}

// The message goes to standard error: standard output is kordu's report.
TEST_F(CommandListing, MissingRedirectionFolderListsNothing) {
  touch("1.msg");
  ProgramResult result = runCommand("dir *.msg>nowhere\\msg.txt");
  EXPECT_EQ(result.output, "");
  EXPECT_NE(result.exitStatus, 0);
  // Neither the folder nor a file with the backslash in its name may have been made in its place.
  EXPECT_EQ(fileNames(dir.path()), std::vector<std::string>{"1.msg"});
}

TEST_F(CommandListing, ListsFolderWithBlankInItsName) {
  touch("net mail/5.msg");
  touch("net mail/6.msg");
  std::string host = (dir / "net mail").string();
  // The first command uses relative names with backslashes, the second full host paths with
  // slashes and several blanks around the redirection sign. A blank inside a name must not end it,
  // while those around the sign must not become part of it.
  const std::string commands[] = {
      "dir net mail\\*.msg>net mail\\msg.txt",
      "dir   " + host + "/*.msg   >   " + host + "/msg.txt",
  };
  for (const std::string& command : commands) {
    SCOPED_TRACE(command);
    fs::remove(dir / "net mail" / "msg.txt");
    runCommand(command);
    EXPECT_EQ(listedNames(readFile(dir / "net mail" / "msg.txt")),
              (std::vector<std::string>{"5.MSG", "6.MSG"}));
  }
}

// Only NetMail exists on disk. The pattern names it as NETMAIL in a full path with a drive, the
// redirection as netmail, and both must reach that one folder.
TEST_F(CommandListing, FolderNamesAreFoundInAnyLetterCase) {
  touch("NetMail/9.msg");
  runCommand("dir C:" + [&] {
    std::string path = (dir / "NETMAIL").string();
    for (char& c : path) {
      if (c == '/') c = '\\';
    }
    return path;
  }() + "\\*.MSG>netmail\\msg.txt");
  EXPECT_TRUE(fs::exists(dir / "NetMail" / "msg.txt"));
  EXPECT_EQ(listedNames(readFile(dir / "NetMail" / "msg.txt")), std::vector<std::string>{"9.MSG"});
}

// An entry line here takes 41 bytes with its CR LF, so 3000 of them make about 123 kB. Names lost,
// doubled or cut where two blocks meet would show in the comparison.
TEST_F(CommandListing, ManyEntriesArriveWholeAndInOrder) {
  // More than one output block of listing lines.
  std::vector<std::string> expected;
  for (int number = 1; number <= 3000; ++number) {
    touch(std::to_string(number) + ".msg", static_cast<std::size_t>(number % 7));
    expected.push_back(std::to_string(number) + ".MSG");
  }
  // Sorted with the extension in place, because the dot takes part in the order: 1.MSG, 10.MSG,
  // 100.MSG.
  std::sort(expected.begin(), expected.end());
  ProgramResult result = runCommand("dir *.msg>msg.txt");
  EXPECT_EQ(result.exitStatus, 0);
  std::string listing = readFile(dir / "msg.txt");
  EXPECT_EQ(listedNames(listing), expected);
  EXPECT_NE(listing.find(" 3000 File(s) "), std::string::npos);
}

// A listing on standard output whose reader has gone or whose disk is full:
// the interpreter is not ended by SIGPIPE; it drops the rest and says by its
// status that the listing did not go out whole.
// A listing of several blocks, one written at its end, and "File not found"
// alike.
TEST_F(CommandListing, StandardOutputThatGoesAwayEndsNothingButTheListing) {
  for (int number = 1; number <= 3000; ++number)
    touch(std::to_string(number) + ".msg");
  touch("1.pkt");
  for (const char* pattern : {"*.msg", "*.pkt", "*.none"}) {
    for (StandardOutput output : {StandardOutput::readerGone, StandardOutput::full}) {
      SCOPED_TRACE(::testing::Message() << pattern << ", output " << static_cast<int>(output));
      RunningProgram program({.program = KORDU_COMMAND_BINARY,
                              .arguments = {"/C", std::string("dir ") + pattern},
                              .workingDirectory = dir.path(),
                              .output = output});
      ProgramResult result = program.finish();
      EXPECT_EQ(program.endingSignal(), 0);
      EXPECT_EQ(result.exitStatus, 2);
    }
  }
}

// A limit on the size of a file stops the listing as a full disk does: the
// file is deleted, and the host's reason is its own.
TEST_F(CommandListing, FileSizeLimitIsInsufficientDiskSpace) {
  for (int number = 1; number <= 3000; ++number)
    touch(std::to_string(number) + ".msg");
  ProgramRun limited = commandRun("dir *.msg>msg.txt");
  limited.fileSizeLimitBytes = 4096;
  std::string errors;
  ProgramResult result = runCapturingErrors(limited, errors);
  EXPECT_EQ(result.exitStatus, 2);
  EXPECT_EQ(errors, "Insufficient disk space for msg.txt: incomplete listing deleted\r\n" +
                        hostReasonLine(dir.path(), "msg.txt", "File too large"));
  EXPECT_FALSE(fs::exists(fs::symlink_status(dir / "msg.txt")));
  EXPECT_EQ(fileNames(dir.path()).size(), 3000u);
}

TEST_F(CommandListing, OtherCommandsRunNothing) {
  touch("1.msg");
  touch("keep/2.msg");
  struct Case {
    std::string text;
    std::string output;
  };
  // Two outcomes are expected. An unknown command, a pipe or a doubled redirection sign is refused
  // as a whole. Signs such as &, ;, $( and the backquote mean nothing special: they are part of
  // the pattern, which then matches no file.
  const Case cases[] = {
      {"del *.*", "Bad command or file name\r\n"},
      {"rm -rf " + dir.path().string(), "Bad command or file name\r\n"},
      {"touch made", "Bad command or file name\r\n"},
      {"dir x | touch made", "Bad command or file name\r\n"},
      {"dir x >> made", "Bad command or file name\r\n"},
      {"dir x & rm -rf " + dir.path().string() + " & touch made", "File not found\r\n"},
      {"dir x; touch made", "File not found\r\n"},
      {"dir $(touch made)", "File not found\r\n"},
      {"dir `touch made`", "File not found\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    ProgramResult result = runCommand(c.text);
    EXPECT_EQ(result.output, c.output);
    // Checked after each case: a file called "made" or a missing 1.msg would show that some part
    // of the text had been run by a shell.
    EXPECT_EQ(fileNames(dir.path()), (std::vector<std::string>{"1.msg", "keep"}));
    EXPECT_EQ(fileNames(dir / "keep"), std::vector<std::string>{"2.msg"});
  }
}

// The arguments after the switch are taken together as one command. The switch and the command
// word are accepted in either letter case.
TEST_F(CommandListing, AcceptsTheTextSplitOverArguments) {
  touch("4.msg");
  ProgramResult result = runProgram({.program = KORDU_COMMAND_BINARY,
                                     .arguments = {"/c", "DIR", "*.msg", ">", "out.txt"},
                                     .workingDirectory = dir.path()});
  EXPECT_EQ(result.exitStatus, 0);
  EXPECT_EQ(listedNames(readFile(dir / "out.txt")), std::vector<std::string>{"4.MSG"});
}

TEST_F(CommandListing, WithoutSlashCOnlyANoteIsShown) {
  touch("4.msg");
  ProgramResult result =
      runProgram({.program = KORDU_COMMAND_BINARY, .workingDirectory = dir.path()});
  EXPECT_EQ(result.exitStatus, 0);
  EXPECT_EQ(crlfLinesOf(result.output).size(), 1u) << result.output;
  EXPECT_EQ(fileNames(dir.path()), std::vector<std::string>{"4.msg"});
}

// An old listing in another letter case is the file that the redirection
// empties and writes: no second file beside it.
TEST_F(CommandListing, RedirectionFindsTheOldFileInAnyLetterCase) {
  touch("net/1.msg", 3);
  touch("net/Other.Txt", 1);
  writeFile(dir / "net" / "Msg.Txt", "old listing\r\n");
  ProgramResult result = runCommand("dir net\\*.msg>net\\msg.txt");
  EXPECT_EQ(result.exitStatus, 0);
  // Other.Txt is there to show that only the file whose name matches apart from its case is
  // reused; Msg.Txt keeps its own spelling.
  EXPECT_EQ(fileNames(dir / "net"), (std::vector<std::string>{"1.msg", "Msg.Txt", "Other.Txt"}));
  std::string listing = readFile(dir / "net" / "Msg.Txt");
  EXPECT_EQ(listing.find("old"), std::string::npos);
  EXPECT_EQ(listedNames(listing), std::vector<std::string>{"1.MSG"});
}

// The file is created or emptied before the entries are found, so a listing
// that matches it shows it empty, whether it was there before or not.
TEST_F(CommandListing, AListingThatMatchesItsOutputShowsItEmpty) {
  touch("a.txt", 5);
  for (bool oldOutput : {false, true}) {
    SCOPED_TRACE(oldOutput);
    fs::remove(dir / "out.txt");
    if (oldOutput) writeFile(dir / "out.txt", std::string(70, 'o'));
    runCommand("dir *.txt>out.txt");
    std::vector<std::string> entries;
    for (const std::string& line : crlfLinesOf(readFile(dir / "out.txt"))) {
      if (isEntryLine(line)) entries.push_back(line.substr(0, 22));
    }
    EXPECT_EQ(entries,
              (std::vector<std::string>{"A        TXT         5", "OUT      TXT         0"}));
  }
}

// The message folder may be writable by another user (the tosser's), who can
// plant anything under the name of the listing. Only a regular file reached
// without a link is written: whatever else stands there is refused as a file
// that cannot be created, and neither it nor anything outside the folder
// changes; nothing appears anywhere. The second line says which file and
// why, as the host says it.
TEST_F(CommandListing, OutputThatIsNoRegularFileIsRefusedAndLeftAlone) {
  struct Case {
    const char* what;
    std::function<void(const fs::path& netmail, const fs::path& outside)> plant;
    const char* hostName;  // as the second line names it
    const char* reason;
  };
  const char* kLink = "Too many levels of symbolic links";
  const Case cases[] = {
      {"link to an outside file",
       [](const fs::path& netmail, const fs::path& outside) {
         fs::create_symlink(outside / "precious", netmail / "msg.txt");
       },
       "msg.txt", kLink},
      {"relative link to an outside file",
       [](const fs::path& netmail, const fs::path&) {
         fs::create_symlink("../outside/precious", netmail / "msg.txt");
       },
       "msg.txt", kLink},
      {"link in another letter case",
       [](const fs::path& netmail, const fs::path& outside) {
         fs::create_symlink(outside / "precious", netmail / "MSG.TXT");
       },
       "MSG.TXT", kLink},
      {"dangling link",
       [](const fs::path& netmail, const fs::path& outside) {
         fs::create_symlink(outside / "made", netmail / "msg.txt");
       },
       "msg.txt", kLink},
      {"link to an outside folder",
       [](const fs::path& netmail, const fs::path& outside) {
         fs::create_symlink(outside / "folder", netmail / "msg.txt");
       },
       "msg.txt", kLink},
      // Opened without waiting for a reader, which the system refuses.
      {"FIFO",
       [](const fs::path& netmail, const fs::path&) {
         ASSERT_EQ(::mkfifo((netmail / "msg.txt").c_str(), 0666), 0);
       },
       "msg.txt", "No such device or address"},
      {"folder",
       [](const fs::path& netmail, const fs::path&) { fs::create_directory(netmail / "msg.txt"); },
       "msg.txt", "Is a directory"},
      // Refused by the read-only rule, also when the test runs as root.
      {"read-only old listing",
       [](const fs::path& netmail, const fs::path&) {
         writeFile(netmail / "msg.txt", "stale listing\r\n");
         makeReadOnly(netmail / "msg.txt");
       },
       "msg.txt", "Permission denied"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(dir / "netmail");
    fs::remove_all(dir / "outside");
    touch("netmail/1.msg", 190);
    touch("outside/folder/kept.txt", 4);
    writeFile(dir / "outside" / "precious", "precious bytes\n");
    c.plant(dir / "netmail", dir / "outside");
    auto netmailBefore = entriesOf(dir / "netmail");
    auto outsideBefore = entriesOf(dir / "outside");

    std::string errors;
    ProgramResult result = runCommand("dir netmail\\*.msg>netmail\\msg.txt", errors);

    EXPECT_FALSE(result.timedOut);
    EXPECT_EQ(result.exitStatus, 2);
    EXPECT_EQ(errors,
              "File creation error\r\n" + hostReasonLine(dir / "netmail", c.hostName, c.reason));
    EXPECT_EQ(result.output, "");
    EXPECT_EQ(entriesOf(dir / "netmail"), netmailBefore);
    EXPECT_EQ(entriesOf(dir / "outside"), outsideBefore);
  }
}

// A FIFO that some program reads: the interpreter neither waits on it nor
// writes a byte into it.
TEST_F(CommandListing, FifoWithAReaderGetsNothing) {
  touch("netmail/1.msg", 190);
  ASSERT_EQ(::mkfifo((dir / "netmail" / "msg.txt").c_str(), 0666), 0);
  int reader = ::open((dir / "netmail" / "msg.txt").c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  std::string errors;
  ProgramResult result = runCommand("dir netmail\\*.msg>netmail\\msg.txt", errors);
  char byte;
  ssize_t got = ::read(reader, &byte, 1);
  ::close(reader);
  EXPECT_FALSE(result.timedOut);
  EXPECT_EQ(result.exitStatus, 2);
  // Opened, and refused as no regular file.
  EXPECT_EQ(errors, "File creation error\r\n" +
                        hostReasonLine(dir / "netmail", "msg.txt", "Permission denied"));
  EXPECT_LE(got, 0);
}

// Writes a file that takes all but about `leftBytes` of the disk's space.
void fillDisk(const fs::path& disk, std::uint64_t leftBytes) {
  struct statvfs facts;
  ASSERT_EQ(::statvfs(disk.c_str(), &facts), 0);
  // Widened before the multiplication, so that the product of block count and block size is formed
  // in 64 bits.
  std::uint64_t available = static_cast<std::uint64_t>(facts.f_bavail) * facts.f_frsize;
  // The comparison avoids an unsigned wrap to a huge number when less than leftBytes is free
  // already.
  std::uint64_t wanted = available > leftBytes ? available - leftBytes : 0;
  int file = ::open((disk / "filler").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  ASSERT_GE(file, 0);
  std::string block(4096, 'f');
  for (std::uint64_t written = 0; written < wanted;) {
    ssize_t count =
        ::write(file, block.data(), std::min<std::uint64_t>(block.size(), wanted - written));
    // A disk that fills up early is no error here; the caller asked for roughly this state.
    if (count <= 0) break;
    written += static_cast<std::uint64_t>(count);
  }
  ::close(file);
}

// A listing that does not fit on the disk is deleted, whether nothing of it
// fits or its first blocks do, and whether an old listing stood there: a
// scan must never read a part of a listing, nor an old one, as the folder's.
TEST_F(CommandListing, ListingThatDoesNotFitIsDeletedAndSaysSo) {
  struct Case {
    int messages;
    std::uint64_t leftBytes;
    bool oldListing;
  };
  const Case cases[] = {
      {200, 0, false},            // about 8 kB, one block, no room at all
      {3500, 100 * 1024, false},  // about 140 kB: the first 64 kB block fits
      {3500, 100 * 1024, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.messages << " messages, " << c.leftBytes
                                      << " bytes left, old listing " << c.oldListing);
    SmallDisk disk(dir / "disk", "size=512k");
    if (!disk.available()) GTEST_SKIP() << "mounting a small tmpfs needs root";
    for (int number = 1; number <= c.messages; ++number)
      writeFile(disk.path() / (std::to_string(number) + ".msg"), "");
    if (c.oldListing) writeFile(disk.path() / "msg.txt", "1        MSG         0\r\n");
    fillDisk(disk.path(), c.leftBytes);

    std::string errors;
    ProgramResult result = runCommand("dir disk\\*.msg>disk\\msg.txt", errors);

    EXPECT_EQ(result.exitStatus, 2);
    EXPECT_EQ(errors, "Insufficient disk space for disk\\msg.txt: incomplete listing deleted\r\n" +
                          hostReasonLine(disk.path(), "msg.txt", "No space left on device"));
    EXPECT_EQ(result.output, "");
    EXPECT_FALSE(fs::exists(fs::symlink_status(disk.path() / "msg.txt")));
    EXPECT_EQ(fileNames(disk.path()).size(),
              static_cast<std::size_t>(c.messages) + 1);  // the filler
  }
}

}  // namespace
}  // namespace kordu::testing
