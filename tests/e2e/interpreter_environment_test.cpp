// The interpreter that a scan starts, as the environment names it: none
// named, a name that starts nothing, a program that fails, and the
// descriptors and signal mask that the interpreter is handed.
#include <gtest/gtest.h>
#include <signal.h>

#include "support/emulation.h"
#include "support/folder_snapshot.h"
#include "support/netmail_fixture.h"

namespace kordu::testing {
namespace {

class InterpreterEnvironment : public NetmailTest {
 protected:
  void SetUp() override {
    NetmailTest::SetUp();
    addMessage("1.msg");
    addMessage("2.msg", {.to = "Sysop"});
    before_ = snapshotOf(netmail());
  }

  // A script that no one may run.
  std::string notRunnable(const std::string& name, const std::string& body) const {
    std::string path = interpreterScript(name, body);
    std::filesystem::permissions(path, std::filesystem::perms::owner_exec,
                                 std::filesystem::perm_options::remove);
    return path;
  }

  // The report ends the run, and no message was touched.
  void expectReportAndNothingChanged(const ProgramResult& result, const std::string& report) {
    EXPECT_EQ(result.exitStatus, 0);
    EXPECT_TRUE(result.output.ends_with("\r\n" + report + "\r\n")) << result.output;
    EXPECT_EQ(snapshotOf(netmail()), before_);
  }

  FolderSnapshot before_;
};

TEST_F(InterpreterEnvironment, WithoutComspecTheOwnInterpreterLists) {
  ProgramResult result = runWithComspec(std::nullopt);
  EXPECT_EQ(result.exitStatus, 0);
  EXPECT_EQ(message("1.msg"), markedCopy(before_.at("1.msg")));
  EXPECT_EQ(message("marked.dat"), "1.msg\r\n");
}

// A name that starts nothing is 5, before any message is read. The names
// that the rules refuse stand for a program that would list.
TEST_F(InterpreterEnvironment, ComspecThatStartsNothingIsIllegalFunctionCall) {
  const std::string lister = KORDU_COMMAND_BINARY " \"$@\"\n";
  std::string anotherDrive = "D:" + interpreterScript("lister", lister);
  interpreterScript("lister|x", lister);
  struct Case {
    const char* what;
    std::string comspec;
    bool refusedByTheExec = false;  // a name found, that only the start itself refuses
  };
  const Case cases[] = {
      {"empty", "", true},
      {"a file that does not exist", (dir / "missing").string()},
      {"a folder", dir.path().string(), true},
      {"a file that may not run", notRunnable("plain", "exit 0\n"), true},
      {"a refused name", (dir / "lister|x").string()},
      {"wildcards", (dir / "liste?").string()},
      {"on another drive", anotherDrive},
  };
  for (const Case& test : cases) {
    if (test.refusedByTheExec &&
        skipCaseUnderEmulation(EmulatorLimit::spawnReportsNoExecFailure, test.what)) {
      continue;
    }
    SCOPED_TRACE(test.what);
    ProgramResult result = runWithComspec(test.comspec);
    EXPECT_EQ(result.exitStatus, 0);
    EXPECT_EQ(result.output,
              "\r\nIllegal function call in line No line number in module DERIR    at address "
              "2100:0050\r\n");
    EXPECT_EQ(snapshotOf(netmail()), before_);
    EXPECT_FALSE(exists("msg.txt"));
  }
}

// The interpreter's exit status is not looked at: what counts is the listing
// it leaves. Without one the scan ends with 53 and changes nothing.
TEST_F(InterpreterEnvironment, InterpreterThatFailsWithoutAListing) {
  for (const char* body : {"exit 3\n", "kill -9 $$\n", "echo oops >&2; exit 255\n"}) {
    SCOPED_TRACE(body);
    expectReportAndNothingChanged(
        runWithComspec(interpreterScript("failing", body)),
        "File not found in line No line number in module DERIR    at address 2100:0070");
  }
}

TEST_F(InterpreterEnvironment, InterpreterThatFailsAfterTheListingStillHasItScanned) {
  ProgramResult result =
      runWithComspec(interpreterScript("failing", KORDU_COMMAND_BINARY " \"$@\"; exit 7\n"));
  EXPECT_EQ(result.exitStatus, 0);
  EXPECT_EQ(message("1.msg"), markedCopy(before_.at("1.msg")));
  EXPECT_EQ(message("2.msg"), before_.at("2.msg"));
  EXPECT_FALSE(exists("msg.txt"));
}

// The interpreter gets standard input, output and error and nothing else:
// no channel, listing or list that kordu holds. `ls` opens the descriptor
// folder itself as the lowest free descriptor, 3; a stray one would push it
// up and show beside it.
TEST_F(InterpreterEnvironment, InterpreterInheritsOnlyTheStandardDescriptors) {
  std::string recorder =
      interpreterScript("recorder", "ls /proc/self/fd > \"" + (dir / "fds.txt").string() +
                                        "\"\nexec " KORDU_COMMAND_BINARY " \"$@\"\n");
  ProgramResult result = runWithComspec(recorder);
  EXPECT_EQ(result.exitStatus, 0);
  EXPECT_EQ(readFile(dir / "fds.txt"), "0\n1\n2\n3\n");
  EXPECT_EQ(message("marked.dat"), "1.msg\r\n");
}

// The program blocks its guarded signals while it starts the interpreter;
// the interpreter must begin with the mask the program began with, or a
// Ctrl-C would never reach it. The shell reads its own status with builtins
// only, so that no process of its own stands between.
TEST_F(InterpreterEnvironment, InterpreterStartsWithNoSignalBlocked) {
  std::string recorder = interpreterScript(
      "recorder", "while IFS= read -r line; do case $line in SigBlk:*) echo \"$line\" > \"" +
                      (dir / "mask.txt").string() +
                      "\";; esac; done < /proc/self/status\nexec " KORDU_COMMAND_BINARY
                      " \"$@\"\n");
  sigset_t none;
  sigset_t before;
  sigemptyset(&none);
  ::sigprocmask(SIG_SETMASK, &none, &before);
  ProgramResult result = runWithComspec(recorder);
  ::sigprocmask(SIG_SETMASK, &before, nullptr);
  EXPECT_EQ(result.exitStatus, 0);
  EXPECT_EQ(readFile(dir / "mask.txt"), "SigBlk:\t0000000000000000\n");
  EXPECT_EQ(message("marked.dat"), "1.msg\r\n");
}

// The program ignores SIGPIPE and SIGXFSZ for itself, so that output that
// goes away and a file-size limit fail its writes instead of ending it; the
// interpreter starts with both at their defaults, as a shell would start it.
TEST_F(InterpreterEnvironment, InterpreterStartsWithoutTheProgramsIgnoredSignals) {
  std::string recorder = interpreterScript(
      "recorder", "while IFS= read -r line; do case $line in SigIgn:*) echo \"${line#*:}\" > \"" +
                      (dir / "ignored.txt").string() +
                      "\";; esac; done < /proc/self/status\nexec " KORDU_COMMAND_BINARY
                      " \"$@\"\n");
  ProgramResult result = runWithComspec(recorder);
  EXPECT_EQ(result.exitStatus, 0);
  const unsigned long long ignored = std::stoull(readFile(dir / "ignored.txt"), nullptr, 16);
  EXPECT_EQ(ignored & (1ull << (SIGPIPE - 1)), 0u) << "SIGPIPE ignored";
  EXPECT_EQ(ignored & (1ull << (SIGXFSZ - 1)), 0u) << "SIGXFSZ ignored";
  EXPECT_EQ(message("marked.dat"), "1.msg\r\n");
}

}  // namespace
}  // namespace kordu::testing
