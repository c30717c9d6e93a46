// An opening's lock under each rule: the lock question leaves the file free for
// other programs, the held lock keeps it from them until the close, and both
// refuse a file that another program locks.
#include <fcntl.h>
#include <gtest/gtest.h>

#include "reference_files.h"
#include "reference_rules.h"
#include "support/files.h"
#include "support/locking_child.h"
#include "support/temp_dir.h"

namespace kordu::bench {
namespace {

using testing::anotherProcessCanLock;

class OpeningLock : public testing::TempDirTest {
 protected:
  // The tests open the file without O_CREAT, so it has to exist beforehand.
  void SetUp() override { testing::writeFile(file(), "x"); }
  std::filesystem::path file() const { return dir / "12.msg"; }
};

// A read lock conflicts only with a write lock. That a held F_RDLCK also gives false therefore
// means that the other process asks for a write lock.
TEST_F(OpeningLock, OnlyTheHeldLockKeepsTheFileFromOthersUntilTheClose) {
  struct Case {
    LockRule rule;
    short lockType;
    bool othersMayLockWhileOpen;
  };
  const Case cases[] = {
      {LockRule::tested, F_WRLCK, true},
      {LockRule::tested, F_RDLCK, true},
      {LockRule::held, F_WRLCK, false},
      {LockRule::held, F_RDLCK, false},
  };
  for (const Case& expected : cases) {
    SCOPED_TRACE((expected.rule == LockRule::held ? "held, " : "tested, ") +
                 std::string(expected.lockType == F_WRLCK ? "write lock" : "read lock"));
    {
      // The inner block sets the lifetime of the descriptor: its end closes the file and with it
      // gives up a held lock, which the check after the block relies on.
      FileDescriptor opened(::open(file().c_str(), O_RDWR | O_CLOEXEC));
      ASSERT_TRUE(opened);
      admitOpening(opened.get(), expected.lockType, "12.msg", expected.rule);
      EXPECT_EQ(anotherProcessCanLock(file()), expected.othersMayLockWhileOpen);
    }
    // Holds for the tested rule as well, and shows that the next case starts with an unlocked
    // file.
    EXPECT_TRUE(anotherProcessCanLock(file()));
  }
}

TEST_F(OpeningLock, AnotherProgramsLockIsRefusedUnderEitherRule) {
  struct Case {
    LockRule rule;
    short othersLock;
    short wanted;
    bool refused;
  };
  // Two read locks can stand side by side, so read against read is the one pairing admitted. Both
  // rules give the same answers here, because they differ only in what stays locked afterwards.
  const Case cases[] = {
      {LockRule::tested, F_WRLCK, F_RDLCK, true},  {LockRule::tested, F_RDLCK, F_WRLCK, true},
      {LockRule::tested, F_RDLCK, F_RDLCK, false}, {LockRule::held, F_WRLCK, F_RDLCK, true},
      {LockRule::held, F_RDLCK, F_WRLCK, true},    {LockRule::held, F_RDLCK, F_RDLCK, false},
  };
  for (const Case& expected : cases) {
    SCOPED_TRACE(::testing::Message()
                 << (expected.rule == LockRule::held ? "held" : "tested") << ", other "
                 << expected.othersLock << ", wanted " << expected.wanted);
    // Lives until the end of the loop body, so the other lock is in place during admitOpening and
    // gone before the next case takes its own.
    testing::LockingChild other(file(), expected.othersLock);
    ASSERT_TRUE(other.locked());
    FileDescriptor opened(::open(file().c_str(), O_RDWR | O_CLOEXEC));
    ASSERT_TRUE(opened);
    if (expected.refused) {
      EXPECT_THROW(admitOpening(opened.get(), expected.wanted, "12.msg", expected.rule),
                   UnsupportedInput);
    } else {
      EXPECT_NO_THROW(admitOpening(opened.get(), expected.wanted, "12.msg", expected.rule));
    }
  }
}

}  // namespace
}  // namespace kordu::bench
