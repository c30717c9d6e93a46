#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <vector>

#include "runtime/run/folder_lock.h"
#include "runtime/run/run.h"
#include "runtime/screen/console.h"
#include "support/failure_of.h"
#include "support/in_process_interpreters.h"
#include "support/injected_host_files.h"
#include "support/recorded_screen.h"
#include "support/temp_dir.h"

namespace kordu::runtime {
namespace {

using std::chrono::milliseconds;

// A run on the host double, with C:'s current directory in the test's folder,
// which holds the message folder "netmail".
class FolderLockTest : public testing::TempDirTest {
 protected:
  void SetUp() override {
    std::filesystem::create_directory(dir / "netmail");
    host.placeCurrentDirectory(std::filesystem::canonical(dir.path()).string());
  }

  testing::InjectedHostFiles host;
  testing::RecordedScreen recorder;
  Console screen{recorder};
  testing::UnstartableInterpreter interpreter{FailureCode::illegalFunctionCall};
};

// The tests of giving up shorten the wait; a run itself waits a minute for
// a message folder that another run holds.
TEST_F(FolderLockTest, RunWaitsAMinuteForItsFolder) {
  runtime::Run run(host, host, screen, interpreter);
  lockFolderOf(run, "netmail\\marked.dat");
  EXPECT_TRUE(run.folderLock.held());
  EXPECT_EQ(host.askedFolderLockPatience(), std::vector<milliseconds>{milliseconds(60000)});
}

// Another run holds the folder all along: 70 once the wait is over, and
// the wait asked for is still the minute.
TEST_F(FolderLockTest, FolderHeldAllAlongIsPermissionDenied) {
  testing::InjectedHostFiles other;
  other.placeCurrentDirectory(std::filesystem::canonical(dir.path()).string());
  runtime::Run holder(other, other, screen, interpreter);
  lockFolderOf(holder, "netmail\\kordu.cfg");
  ASSERT_TRUE(holder.folderLock.held());

  host.shortenFolderLockPatience(milliseconds(10));
  runtime::Run run(host, host, screen, interpreter);
  EXPECT_EQ(testing::failureOf([&] { lockFolderOf(run, "NETMAIL\\marked.dat"); }),
            FailureCode::permissionDenied);
  EXPECT_FALSE(run.folderLock.held());
  EXPECT_EQ(host.askedFolderLockPatience(), std::vector<milliseconds>{milliseconds(60000)});
}

}  // namespace
}  // namespace kordu::runtime
