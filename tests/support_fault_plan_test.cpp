#include <gtest/gtest.h>

#include <cerrno>
#include <ostream>

#include "support/fault_plan.h"

namespace kordu::testing {

// "4 MSG.TXT 0 short 28 room 100" (operation 4: write) in a failure's
// message.
void PrintTo(const InjectedFault& fault, std::ostream* out) {
  *out << static_cast<int>(fault.operation) << " " << fault.fileName << " "
       << static_cast<int>(fault.error) << (fault.shortWrite ? " short " : " ") << fault.hostErrno;
  if (fault.roomBytes) *out << " room " << *fault.roomBytes;
}

namespace {

using runtime::DosError;

// kordu-with-faults reads its plan as text: each form builds what the
// builder builds, and anything else is refused rather than ignored.
TEST(FaultPlan, TextBuildsThePlanTheBuilderBuilds) {
  struct Case {
    const char* text;
    FaultPlan plan;
  };
  const Case cases[] = {
      {"", FaultPlan()},
      {"write 1.msg full", FaultPlan().fillDisk("1.msg")},
      {"write MSG.TXT full EDQUOT", FaultPlan().fillDisk("msg.txt", EDQUOT)},
      {"remove 3.msg 31",
       FaultPlan().fail(HostOperation::remove, "3.MSG", DosError::generalFailure)},
      {"close msg.txt 29 EIO; open marked.dat 19 EROFS",
       FaultPlan()
           .fail(HostOperation::close, "msg.txt", DosError::writeFault, EIO)
           .fail(HostOperation::open, "marked.dat", DosError::writeProtected, EROFS)},
      {"currentDirectory * 31; freeSpace NETMAIL 31",
       FaultPlan()
           .fail(HostOperation::currentDirectory, "*", DosError::generalFailure)
           .fail(HostOperation::freeSpace, "netmail", DosError::generalFailure)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::optional<FaultPlan> parsed = parseFaults(c.text);
    ASSERT_TRUE(parsed.has_value());
    EXPECT_EQ(parsed->faults(), c.plan.faults());
  }
  for (const char* malformed : {"write 1.msg", "wirte 1.msg 31", "read 1.msg 31 EWHAT",
                                "read 1.msg x", "read 1.msg 31x", "seek 1.msg full"}) {
    SCOPED_TRACE(malformed);
    EXPECT_FALSE(parseFaults(malformed).has_value());
  }
}

// A fault names a file in any letter case; the first fault of an
// operation on a file is the one met.
TEST(FaultPlan, FaultsAreFoundByOperationAndUpperCasedName) {
  FaultPlan plan;
  plan.fail(HostOperation::read, "Marked.Dat", DosError::readFault)
      .fail(HostOperation::read, "marked.dat", DosError::generalFailure);
  const InjectedFault* found = plan.faultFor(HostOperation::read, "MARKED.DAT", 1);
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(found->error, DosError::readFault);
  EXPECT_EQ(plan.faultFor(HostOperation::write, "MARKED.DAT", 1), nullptr);
  EXPECT_EQ(plan.faultFor(HostOperation::read, "1.MSG", 1), nullptr);
}

// A fault bound to one call hits that call of its operation on its file
// and no other.
TEST(FaultPlan, AFaultAtOneCallHitsThatCallOnly) {
  FaultPlan plan;
  plan.fail(HostOperation::open, "1.msg", DosError::fileNotFound).atCall(2);
  EXPECT_EQ(plan.faultFor(HostOperation::open, "1.MSG", 1), nullptr);
  ASSERT_NE(plan.faultFor(HostOperation::open, "1.MSG", 2), nullptr);
  EXPECT_EQ(plan.faultFor(HostOperation::open, "1.MSG", 3), nullptr);
  EXPECT_EQ(plan.faultFor(HostOperation::open, "2.MSG", 2), nullptr);
}

}  // namespace
}  // namespace kordu::testing
