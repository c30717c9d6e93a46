// Every system call that kordu (a scan, a clean-up) and kordu-command make
// after their start, failed in turn with the errors that the system gives
// for it, one faulted run each under strace, in a fresh copy of the sweep's
// folder: after every run the same rules hold (sweep_folder.h), and a clean
// scan and a clean clean-up then work. This reaches what the host double
// cannot: the POSIX layer's own calls and the C library's under them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "support/emulation.h"
#include "support/files.h"
#include "support/sweep_folder.h"
#include "support/system_call_trace.h"
#include "support/temp_dir.h"

namespace kordu::testing {
namespace {

namespace fs = std::filesystem;

// The calls that are never failed, and why.
const std::map<std::string, std::string, std::less<>> kLeftOut = {
    {"brk", "the kernel never fails it so, and the C library takes its failure as fatal"},
    {"futex", "the kernel never fails it so, and the C library takes its failure as fatal"},
    {"exit_group", "the program's end: it does not return"},
};

// A sanitizer's runtime makes system calls of its own (memory it maps, the
// pipes it probes memory with, its signal stack) and takes their failure as
// fatal: the sweep runs on the build without one, and the sweep in the
// test's own process runs under the sanitizers.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif

// The errors that the system gives for a call: an I/O error and an
// interruption for every one; a name that is missing, refused or finds no
// free descriptor for an opening; a name that is missing for a look and a
// deletion; a full disk, a full quota and a file-size limit (EFBIG with
// SIGXFSZ, as the kernel delivers it) for a write.
std::vector<InjectedError> errorsFor(const std::string& call) {
  std::vector<InjectedError> errors{{"EIO", ""}, {"EINTR", ""}};
  if (call == "openat" || call == "open")
    errors.insert(errors.end(), {{"ENOENT", ""}, {"EACCES", ""}, {"EMFILE", ""}});
  if (call == "newfstatat" || call == "unlinkat") errors.push_back({"ENOENT", ""});
  if (call == "write" || call == "pwrite64" || call == "writev")
    errors.insert(errors.end(), {{"ENOSPC", ""}, {"EDQUOT", ""}, {"EFBIG", "SIGXFSZ"}});
  return errors;
}

bool looksUpAName(const std::string& call) {
  return call == "openat" || call == "open" || call == "newfstatat" || call == "unlinkat";
}

// At most 40 calls of one name: the first ten, the last ten and twenty
// spread between them. A folder of thousands of entries is looked at once
// per entry; the calls in between meet the same code.
std::vector<SystemCall> sampled(const std::vector<SystemCall>& calls) {
  std::map<std::string, std::vector<const SystemCall*>> byName;
  for (const SystemCall& call : calls)
    byName[call.name].push_back(&call);
  std::vector<SystemCall> kept;
  for (const auto& [name, ofName] : byName) {
    const std::size_t count = ofName.size();
    std::set<std::size_t> picked;
    for (std::size_t i = 0; i < count; ++i) {
      if (count <= 40 || i < 10 || i + 10 >= count || i % (count / 20) == 0) picked.insert(i);
    }
    for (std::size_t i : picked)
      kept.push_back(*ofName[i]);
  }
  return kept;
}

enum class Swept { scan, cleanup, scanOfALargeFolder, listing };

std::string nameOf(Swept swept) {
  switch (swept) {
    case Swept::scan:
      return "Scan";
    case Swept::cleanup:
      return "Cleanup";
    case Swept::scanOfALargeFolder:
      return "ScanOfALargeFolder";
    case Swept::listing:
      return "Listing";
  }
  return "?";
}

void PrintTo(Swept swept, std::ostream* out) {
  *out << nameOf(swept);
}

// Enough entries that a folder is read in several batches, and that the
// listing keeps its entries aside in sorted runs.
constexpr int kLargeFolderEntries = 5000;

// A test that fails system calls under strace: skipped where they cannot
// be, with why; CI, which installs strace, never skips for its lack.
class SystemCallFaultTest : public TempDirTest {
 protected:
  void SetUp() override {
    KORDU_SKIP_UNDER_EMULATION(EmulatorLimit::straceSeesTheEmulator);
    if (kSanitized) GTEST_SKIP() << "a sanitizer's own system calls cannot be failed";
    if (!straceProgram()) {
      if (std::getenv("CI") != nullptr) FAIL() << "strace is missing; CI installs it";
      GTEST_SKIP() << "strace is not installed (Debian's package strace)";
    }
  }
};

class SystemCallSweep : public SystemCallFaultTest, public ::testing::WithParamInterface<Swept> {
 protected:
  SweptMode mode() const {
    return GetParam() == Swept::cleanup ? SweptMode::cleanup : SweptMode::scan;
  }

  ProgramRun programRun(SweptMode of) const {
    ProgramRun run{.workingDirectory = dir.path(), .timeoutSeconds = 20};
    if (of == SweptMode::cleanup) run.arguments = {"KILL"};
    return run;
  }

  ProgramRun listingRun() const {
    return {.program = KORDU_COMMAND_BINARY,
            .arguments = {"/C", "dir netmail\\*.msg>netmail\\msg.txt"},
            .workingDirectory = dir.path(),
            .environment = {{"TMPDIR", (dir / "outside").string()}},
            .timeoutSeconds = 20};
  }

  void freshFolder() {
    for (const auto& entry : fs::directory_iterator(dir.path()))
      fs::remove_all(entry.path());
    buildSweepFolder(dir.path(), mode());
    // Names that do not fit 8.3: no listing shows them, and the lookup of
    // 5.Msg reads past all of them.
    if (GetParam() == Swept::scanOfALargeFolder) {
      for (int number = 1; number <= kLargeFolderEntries; ++number)
        writeFile(dir / "netmail" / ("unlisted-entry-" + std::to_string(number) + ".text"), "");
    }
  }

  // The calls to fail: every call of the program's own but those left out;
  // of a scan of a large folder, its readings of that folder.
  std::vector<SystemCall> callsToFail(const std::vector<SystemCall>& recorded) const {
    std::vector<SystemCall> calls;
    for (const SystemCall& call : recorded) {
      if (kLeftOut.contains(call.name)) continue;
      if (GetParam() == Swept::scanOfALargeFolder && call.name != "getdents64") continue;
      calls.push_back(call);
    }
    return GetParam() == Swept::listing ? sampled(calls) : calls;
  }

  SweptRun sweptRunOf(SweptMode of, const SweptFolder& before, const ProgramResult& result) {
    SweptRun run{.mode = of, .before = before, .after = sweptFolderOf(dir.path())};
    run.lines = screenLinesOf(result.output);
    run.reported = result.output.find(" module DERIR    at address ") != std::string::npos;
    run.exitStatus = result.exitStatus;
    return run;
  }

  // A clean scan and a clean clean-up on what the faulted run left.
  void expectCleanRunsWork() {
    for (SweptMode of : {SweptMode::scan, SweptMode::cleanup}) {
      SweptFolder before = sweptFolderOf(dir.path());
      SweptRun clean = sweptRunOf(of, before, runProgram(programRun(of)));
      EXPECT_EQ(clean.exitStatus, 0);
      EXPECT_FALSE(showsError(clean))
          << "the clean " << (of == SweptMode::scan ? "scan" : "clean-up") << " after it:\n"
          << linesText(clean.lines);
    }
  }

  void runKorduWithFailing(const SystemCall& call, const InjectedError& error) {
    freshFolder();
    SweptFolder before = sweptFolderOf(dir.path());
    ProgramResult result =
        runProgram(withFailingCall(programRun(mode()), call, error, Children::untraced));
    ASSERT_FALSE(result.timedOut);
    SweptRun run = sweptRunOf(mode(), before, result);
    run.outputLost = call.onStandardOutput;
    run.faultedFile = call.fileName;
    run.faultSaysGone = error.errnoName == "ENOENT" && looksUpAName(call.name);
    for (const std::string& broken : sweepViolations(run))
      ADD_FAILURE() << broken << "\n" << linesText(run.lines);
    expectCleanRunsWork();
  }

  // The interpreter either wrote the whole listing and says so, or left
  // none (an empty file at worst, when it could not be deleted) and says
  // so; it never lists a folder that it could not read as empty, and
  // changes nothing else.
  void runListingWithFailing(const SystemCall& call, const InjectedError& error,
                             const std::string& wholeListing, const SweptFolder& folder) {
    const fs::path listing = dir / "netmail" / "msg.txt";
    fs::remove(listing);
    ProgramResult result = runProgram(withFailingCall(listingRun(), call, error, Children::none));
    ASSERT_FALSE(result.timedOut);
    const bool left = fs::exists(fs::symlink_status(listing));
    const std::string written = left ? readFile(listing) : "";
    fs::remove(listing);
    EXPECT_EQ(sweptFolderOf(dir.path()).outside, folder.outside);
    const bool saidGone = error.errnoName == "ENOENT" && looksUpAName(call.name);
    if (result.exitStatus == 0) {
      // An entry that a look at it found gone is no longer in the folder.
      expectSameEntries(entryLines(written),
                        entryLines(wholeListing, saidGone ? call.fileName : ""));
    } else if (result.exitStatus == 1) {
      // The folder itself found gone between its lookup and its reading.
      EXPECT_TRUE(saidGone && call.fileName == "NETMAIL")
          << "a folder that is there listed as none";
      EXPECT_EQ(written, "File not found\r\n");
    } else if (call.name == "close" && left) {
      // The failed close of the written listing: it is deleted by its name,
      // which the injected failure, unlike the system's, leaves open with
      // its lock, so that the deletion finds it in use and says so. Every
      // write went through: the listing left is whole.
      EXPECT_EQ(result.exitStatus, 2);
      expectSameEntries(entryLines(written), entryLines(wholeListing));
    } else {
      EXPECT_EQ(result.exitStatus, 2) << "neither a listing nor an output that failed";
      EXPECT_EQ(written.size(), 0u) << "part of a listing is left";
    }
  }

  // The heading and entry lines of a listing: the closing lines (which
  // begin with a blank) count the entries and give the free space, which
  // moves with every run and goes untold when the host cannot tell it.
  // Without the line of the entry `gone` ("12.MSG").
  static std::vector<std::string> entryLines(const std::string& listing,
                                             const std::string& gone = "") {
    std::vector<std::string> lines = screenLinesOf(listing);
    while (!lines.empty() && lines.back().rfind(' ', 0) == 0)
      lines.pop_back();
    std::size_t dot = gone.find('.');
    if (dot == std::string::npos) return lines;
    std::string base = gone.substr(0, dot), extension = gone.substr(dot + 1);
    std::erase_if(lines, [&](const std::string& line) {
      return line.size() > 12 && line.rfind(base + " ", 0) == 0 &&
             line.substr(9, extension.size()) == extension;
    });
    return lines;
  }

  static void expectSameEntries(const std::vector<std::string>& written,
                                const std::vector<std::string>& whole) {
    if (written == whole) return;
    std::size_t at = 0;
    while (at < written.size() && at < whole.size() && written[at] == whole[at])
      ++at;
    ADD_FAILURE() << "a listing said to be whole is not: " << written.size() << " lines for "
                  << whole.size() << ", first different at line " << at << ": \""
                  << (at < written.size() ? written[at] : "<none>") << "\" for \""
                  << (at < whole.size() ? whole[at] : "<none>") << "\"";
  }

  static std::string linesText(const Lines& lines) {
    std::string text;
    for (const std::string& line : lines)
      text += "  | " + line + "\n";
    return text;
  }
};

TEST_P(SystemCallSweep, NoFailingCallBreaksARule) {
  const bool listing = GetParam() == Swept::listing;
  freshFolder();
  if (listing) {
    for (int number = 1; number <= kLargeFolderEntries; ++number)
      writeFile(dir / "netmail" / (std::to_string(number) + ".msg"), "");
  }
  const SweptFolder before = sweptFolderOf(dir.path());
  RecordedRun record = recordSystemCalls(listing ? listingRun() : programRun(mode()));
  const std::vector<SystemCall>& recorded = record.calls;
  std::string wholeListing;
  if (listing) {
    wholeListing = readFile(dir / "netmail" / "msg.txt");
    ASSERT_NE(wholeListing.find(" 5001 File(s) "), std::string::npos) << "and 5.Msg";
  } else {
    SweptRun clean = sweptRunOf(mode(), before, record.result);
    ASSERT_EQ(sweepViolations(clean), std::vector<std::string>{}) << "the recorded run";
  }
  std::vector<SystemCall> calls = callsToFail(recorded);
  ASSERT_FALSE(calls.empty());
  if (GetParam() == Swept::scanOfALargeFolder || listing) {
    auto readings = std::count_if(recorded.begin(), recorded.end(),
                                  [](const SystemCall& call) { return call.name == "getdents64"; });
    EXPECT_GE(readings, 4) << "the folder is read in several batches";
  }

  for (const SystemCall& call : calls) {
    for (const InjectedError& error : errorsFor(call.name)) {
      SCOPED_TRACE(::testing::Message() << call.text << " #" << call.number << " fails with "
                                        << error.errnoName << " " << error.signal);
      if (listing)
        runListingWithFailing(call, error, wholeListing, before);
      else
        runKorduWithFailing(call, error);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Each, SystemCallSweep,
                         ::testing::Values(Swept::scan, Swept::cleanup, Swept::scanOfALargeFolder,
                                           Swept::listing),
                         [](const auto& info) { return nameOf(info.param); });

// A close that fails after writes may have lost them: the run says so. A
// name added to the processed list gets the scan's error line (the request
// stays marked and counted); the interpreter's listing is not kept as a
// whole one, and its status says so.
class FailedClose : public SystemCallFaultTest {
 protected:
  void SetUp() override {
    SystemCallFaultTest::SetUp();
    if (IsSkipped() || HasFailure()) return;
    buildSweepFolder(dir.path(), SweptMode::scan);
  }

  // The close of `fileName` that the run of `run` makes last: that of the
  // handle it wrote through.
  static SystemCall lastCloseOf(const ProgramRun& run, const std::string& fileName) {
    std::vector<SystemCall> calls = recordSystemCalls(run).calls;
    auto last = std::find_if(calls.rbegin(), calls.rend(), [&](const SystemCall& call) {
      return call.name == "close" && call.fileName == fileName;
    });
    if (last != calls.rend()) return *last;
    ADD_FAILURE() << "no close of " << fileName;
    return {};
  }
};

TEST_F(FailedClose, OfTheProcessedListShowsTheErrorLine) {
  ProgramRun scan{.workingDirectory = dir.path()};
  SystemCall close = lastCloseOf(scan, "MARKED.DAT");
  for (const auto& entry : fs::directory_iterator(dir.path()))
    fs::remove_all(entry.path());
  buildSweepFolder(dir.path(), SweptMode::scan);

  ProgramResult result = runProgram(withFailingCall(scan, close, {"EIO", ""}, Children::untraced));

  EXPECT_EQ(result.exitStatus, 0);
  Lines lines = screenLinesOf(result.output);
  EXPECT_NE(std::find(lines.begin(), lines.end(), kErrorOpeningMsg), lines.end()) << result.output;
}

TEST_F(FailedClose, OfTheListingFailsTheInterpreter) {
  ProgramRun listing{.program = KORDU_COMMAND_BINARY,
                     .arguments = {"/C", "dir netmail\\*.msg>netmail\\msg.txt"},
                     .workingDirectory = dir.path()};
  SystemCall close = lastCloseOf(listing, "MSG.TXT");
  fs::remove(dir / "netmail" / "msg.txt");

  ProgramResult result = runProgram(withFailingCall(listing, close, {"EIO", ""}, Children::none));

  EXPECT_EQ(result.exitStatus, 2);
}

}  // namespace
}  // namespace kordu::testing
