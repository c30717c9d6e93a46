// Whole clean-ups in the test's own process, on the host double over a
// temporary run folder, with a host fault at each step that can fail: what
// the screen shows and which messages and list are left.
#include <gtest/gtest.h>

#include "support/files.h"
#include "support/folder_snapshot.h"
#include "support/in_process_run.h"

namespace kordu::testing {
namespace {

using runtime::DosError;
using enum HostOperation;

// Three listed requests that a scan marked, and a message to a person.
class CleanupInProcess : public InProcessRunTest {
 protected:
  void SetUp() override {
    InProcessRunTest::SetUp();
    for (const char* name : {"1.msg", "2.msg", "4.msg"})
      addMessage(name, {.attributeLow = 0x02});
    addMessage("5.msg", {.from = "Five", .to = "Sysop"});
    writeFile(netmail() / "marked.dat", "1.msg\r\n2.msg\r\n4.msg\r\n");
    before = snapshotOf(netmail());
  }

  FolderSnapshot before;
};

struct CleanupFaultCase {
  std::string name;
  FaultPlan faults;
  Lines shown;  // after the heading
  std::vector<std::string> remaining;
  std::string report;  // the unhandled-failure line, if any
};

void PrintTo(const CleanupFaultCase& c, std::ostream* out) {
  *out << c.name;
}

class CleanupFault : public CleanupInProcess,
                     public ::testing::WithParamInterface<CleanupFaultCase> {};

TEST_P(CleanupFault, DeletesOnlyWhatItShould) {
  const CleanupFaultCase& c = GetParam();

  InProcessOutcome run = runInProcess("KILL", c.faults);

  EXPECT_EQ(run.exitStatus, 0);
  EXPECT_EQ(run.lines, concat({cleanupHeading(), c.shown}));
  EXPECT_EQ(run.report, c.report.empty() ? "" : "\r\n" + c.report + "\r\n");
  EXPECT_EQ(run.removedWhileOpen, std::vector<std::string>{});
  EXPECT_EQ(fileNames(netmail()), c.remaining);
  for (const std::string& name : c.remaining)
    EXPECT_EQ(readFile(netmail() / name), before.at(name)) << name;
}

const Lines kAllKilled = concat({killed("1.msg"), killed("2.msg"), killed("4.msg"), {total(3)}});

INSTANTIATE_TEST_SUITE_P(
    AtEachStep, CleanupFault,
    ::testing::Values(
        CleanupFaultCase{"NoFault", {}, kAllKilled, {"5.msg"}, ""},
        // A listed message whose header cannot be read is let go again and
        // deleted by its name.
        CleanupFaultCase{"ReadMessage",
                         FaultPlan().fail(read, "1.msg", DosError::readFault),
                         kAllKilled,
                         {"5.msg"},
                         ""},
        CleanupFaultCase{"OpenMessage",
                         FaultPlan().fail(open, "2.msg", DosError::generalFailure),
                         kAllKilled,
                         {"5.msg"},
                         ""},
        CleanupFaultCase{"ReadTheList",
                         FaultPlan().fail(read, "marked.dat", DosError::readFault),
                         failurePathLines(""),
                         {"1.msg", "2.msg", "4.msg", "5.msg"},
                         ""},
        CleanupFaultCase{
            "DeleteMessage",
            FaultPlan().fail(remove, "2.msg", DosError::generalFailure),
            concat({killed("1.msg"), {"Killing netmail\\2.msg"}, failurePathLines("2.msg")}),
            {"2.msg", "4.msg", "5.msg"},
            ""},
        // The deletion finds the message gone after all: it gets no
        // "Killed" line, is not counted, and the clean-up goes on.
        CleanupFaultCase{
            "MessageGoneAtItsDeletion",
            FaultPlan().fail(remove, "2.msg", DosError::fileNotFound, ENOENT),
            concat({killed("1.msg"), {"Killing netmail\\2.msg"}, killed("4.msg"), {total(2)}}),
            {"2.msg", "5.msg"},
            ""},
        CleanupFaultCase{"DeleteTheList",
                         FaultPlan().fail(remove, "marked.dat", DosError::generalFailure),
                         concat({kAllKilled, failurePathLines("4.msg")}),
                         {"5.msg", "marked.dat"},
                         "Device I/O error in line 89 of module DERIR    at address 3200:0050"}),
    [](const ::testing::TestParamInfo<CleanupFaultCase>& info) { return info.param.name; });

// A file system that gives no locks, or a folder whose lock fails: the
// clean-up never goes on without its lock, and touches nothing.
TEST_F(CleanupInProcess, FolderThatCannotBeLockedIsLeftAlone) {
  for (DosError lockError : {DosError::accessDenied, DosError::generalFailure}) {
    SCOPED_TRACE(static_cast<int>(lockError));
    InProcessOutcome run =
        runInProcess("KILL", FaultPlan().fail(lockFolder, "marked.dat", lockError));
    EXPECT_EQ(run.exitStatus, 0);
    EXPECT_EQ(run.report,
              "\r\nPermission denied in line 55 of module DERIR    at address 3100:0018\r\n");
    EXPECT_EQ(snapshotOf(netmail()), before);
  }
}

}  // namespace
}  // namespace kordu::testing
