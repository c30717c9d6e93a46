// Every call that a scan and a clean-up make to the host layer, failed in
// turn with each error that the layer reports, one faulted run each, in a
// fresh copy of the sweep's folder: after every run the same rules hold
// (sweep_folder.h), and a clean scan and a clean clean-up then work.
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include "app/entry.h"
#include "runtime/screen/console.h"
#include "support/fault_plan.h"
#include "support/in_process_interpreters.h"
#include "support/injected_host_files.h"
#include "support/recorded_screen.h"
#include "support/sweep_folder.h"
#include "support/temp_dir.h"

namespace kordu::testing {
namespace {

using runtime::DosError;

// How a call fails: a DOS error with the errno behind it, a write that the
// disk takes only in part, or memory that runs out.
struct CallFault {
  const char* what;
  DosError error;
  int hostErrno;
  enum class Kind { error, diskFull, outOfMemory } kind = Kind::error;
};

const CallFault kCallFaults[] = {
    {"not found", DosError::fileNotFound, ENOENT},
    {"access denied", DosError::accessDenied, EACCES},
    {"sharing violation", DosError::sharingViolation, EAGAIN},
    {"device error", DosError::generalFailure, EIO},
    {"no free handle", DosError::tooManyOpenFiles, EMFILE},
    {"disk full", DosError::none, ENOSPC, CallFault::Kind::diskFull},
    {"out of memory", DosError::insufficientMemory, ENOMEM, CallFault::Kind::outOfMemory},
};

// A full disk is met by writes. Memory runs out where the layer allocates:
// names and folders looked up, the entries of a search; a transfer or a
// close on an open handle allocates nothing.
bool applies(const CallFault& fault, HostOperation operation) {
  switch (fault.kind) {
    case CallFault::Kind::error:
      return true;
    case CallFault::Kind::diskFull:
      return operation == HostOperation::write;
    case CallFault::Kind::outOfMemory:
      break;
  }
  switch (operation) {
    case HostOperation::read:
    case HostOperation::write:
    case HostOperation::seek:
    case HostOperation::size:
    case HostOperation::truncate:
    case HostOperation::close:
      return false;
    default:
      return true;
  }
}

// The plan that fails the `callNumber`-th call of `call`'s operation on its
// file, and that call only.
FaultPlan planFor(const HostCall& call, int callNumber, const CallFault& fault) {
  FaultPlan plan;
  switch (fault.kind) {
    case CallFault::Kind::error:
      plan.fail(call.operation, call.fileName, fault.error, fault.hostErrno);
      break;
    case CallFault::Kind::diskFull:
      plan.fillDisk(call.fileName, fault.hostErrno, 0);
      break;
    case CallFault::Kind::outOfMemory:
      plan.runOutOfMemory(call.operation, call.fileName);
      break;
  }
  return plan.atCall(callNumber);
}

const char* tailOf(SweptMode mode) {
  return mode == SweptMode::scan ? "" : "KILL";
}

}  // namespace

void PrintTo(SweptMode mode, std::ostream* out) {
  *out << (mode == SweptMode::scan ? "scan" : "clean-up");
}

namespace {

class FaultSweep : public TempDirTest, public ::testing::WithParamInterface<SweptMode> {
 protected:
  // One run of `mode` in the run folder as it stands, with `faults`; the
  // host's calls into `calls` when asked.
  SweptRun runMode(SweptMode mode, const FaultPlan& faults,
                   std::vector<HostCall>* calls = nullptr) {
    SweptRun run;
    run.mode = mode;
    run.before = sweptFolderOf(dir.path());
    InjectedHostFiles host(faults);
    host.placeCurrentDirectory(std::filesystem::canonical(dir.path()).string());
    RecordedScreen recorder;
    runtime::Console screen(recorder);
    InProcessInterpreter listing;
    ::testing::internal::CaptureStderr();  // the listing's own lines
    run.exitStatus = app::runMode(tailOf(mode), host, host, screen, listing);
    ::testing::internal::GetCapturedStderr();
    for (std::string line : recorder.lines()) {
      std::erase(line, '\0');
      run.lines.push_back(line);
    }
    run.reported = !recorder.report().empty();
    run.after = sweptFolderOf(dir.path());
    if (calls != nullptr) *calls = host.calls();
    return run;
  }

  void freshFolder(SweptMode mode) {
    for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
      std::filesystem::remove_all(entry.path());
    buildSweepFolder(dir.path(), mode);
  }

  // The rules after the faulted run, then a clean scan and a clean
  // clean-up on what it left, which must show no failure.
  void expectRulesKeptAndCleanRunsAfter(const SweptRun& faulted) {
    for (const std::string& broken : sweepViolations(faulted))
      ADD_FAILURE() << broken << "\n" << linesText(faulted.lines);
    for (SweptMode mode : {SweptMode::scan, SweptMode::cleanup}) {
      SweptRun clean = runMode(mode, {});
      EXPECT_FALSE(showsError(clean)) << "the clean " << tailOf(mode) << " run after it\n"
                                      << linesText(clean.lines);
    }
  }

  static std::string linesText(const Lines& lines) {
    std::string text;
    for (const std::string& line : lines)
      text += "  | " + line + "\n";
    return text;
  }
};

TEST_P(FaultSweep, NoFailingCallBreaksARule) {
  const SweptMode mode = GetParam();
  freshFolder(mode);
  std::vector<HostCall> calls;
  SweptRun recorded = runMode(mode, {}, &calls);
  ASSERT_EQ(sweepViolations(recorded), std::vector<std::string>{});
  ASSERT_FALSE(showsFailure(recorded));
  ASSERT_GT(calls.size(), 10u);

  std::map<std::pair<HostOperation, std::string>, int> seen;
  for (const HostCall& call : calls) {
    const int callNumber = ++seen[{call.operation, call.fileName}];
    for (const CallFault& fault : kCallFaults) {
      if (!applies(fault, call.operation)) continue;
      SCOPED_TRACE(::testing::Message() << operationName(call.operation) << " " << call.fileName
                                        << " #" << callNumber << ": " << fault.what);
      freshFolder(mode);
      SweptRun faulted = runMode(mode, planFor(call, callNumber, fault));
      faulted.faultedFile = call.fileName;
      faulted.faultSaysGone = fault.error == DosError::fileNotFound;
      expectRulesKeptAndCleanRunsAfter(faulted);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(EachMode, FaultSweep,
                         ::testing::Values(SweptMode::scan, SweptMode::cleanup),
                         [](const auto& info) {
                           return std::string(info.param == SweptMode::scan ? "Scan" : "Cleanup");
                         });

}  // namespace
}  // namespace kordu::testing
