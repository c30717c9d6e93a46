// Another program may change the message folder while the interpreter
// lists it: a tosser stores a new message, or takes one away. The scan
// read the folder before the listing command ran (to delete the old
// listing), and whatever it learned then is no longer sure. A message
// stored meanwhile is found and marked under its own spelling, never
// created empty beside it; one that has gone is handled as a listed
// message that is gone.
#include <gtest/gtest.h>

#include "support/folder_snapshot.h"
#include "support/netmail_fixture.h"
#include "support/screen_lines.h"

namespace kordu::testing {
namespace {

class InterpreterChangesFolder : public NetmailTest {
 protected:
  // A stand-in interpreter: `before`, the real listing command, `after`,
  // each a shell command run in the message folder.
  std::string standIn(const std::string& before, const std::string& after) {
    const std::string inFolder = "(cd \"" + netmail().string() + "\" && ";
    return interpreterScript("interpreter", inFolder + before +
                                                ") || exit 9\n" KORDU_COMMAND_BINARY " \"$@\"\n" +
                                                inFolder + after + ")\n");
  }

  // The file's bytes, or a text saying that it is missing, which fails a
  // comparison rather than the rest of the table.
  std::string contentOf(const std::string& name) const {
    return exists(name) ? message(name) : "(missing)";
  }
};

// The request is kept outside the folder, so that only the stand-in puts it
// there, after the scan has read the folder.
TEST_F(InterpreterChangesFolder, AMessageStoredWhileListingIsMarkedInPlace) {
  for (const char* spelling : {"7.msg", "7.MSG", "7.Msg", "7.mSG"}) {
    SCOPED_TRACE(spelling);
    std::filesystem::remove_all(netmail());
    std::filesystem::create_directory(netmail());
    addMessage("1.msg", {.to = "Sysop"});
    const std::string request = messageBytes({.from = "Tosser"});
    writeFile(dir / "stored.msg", request);

    ProgramResult result =
        runWithComspec(standIn("cp ../stored.msg " + std::string(spelling), "true"));

    EXPECT_EQ(result.exitStatus, 0);
    EXPECT_EQ(linesOf(result.output),
              concat({scanHeading(), newRequestLines("Tosser", "7.msg"), {summary(1)}}));
    EXPECT_EQ(fileNames(netmail()), (std::vector<std::string>{"1.msg", spelling, "marked.dat"}));
    EXPECT_EQ(contentOf(spelling), markedCopy(request));
    EXPECT_EQ(contentOf("marked.dat"), "7.msg\r\n");
  }
}

// 8.Msg was there when the scan read the folder and is listed, then goes
// away: gone for good, the scan meets it as any listed message that is
// gone (its opening creates it empty, and it is no request); stored again
// under another spelling, it is found there and marked.
TEST_F(InterpreterChangesFolder, AMessageTakenAwayAfterListingIsLookedForAfresh) {
  struct Case {
    const char* what;
    const char* after;
    Lines shown;
    std::vector<std::string> left;
  };
  const Case cases[] = {
      {"deleted", "rm 8.Msg", concat({scanHeading()}), {"1.msg", "8.msg"}},
      {"stored again as 8.mSG",
       "mv 8.Msg 8.mSG",
       concat({scanHeading(), newRequestLines("Eight", "8.msg"), {summary(1)}}),
       {"1.msg", "8.mSG", "marked.dat"}},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.what);
    std::filesystem::remove_all(netmail());
    std::filesystem::create_directory(netmail());
    addMessage("1.msg", {.to = "Sysop"});
    addMessage("8.Msg", {.from = "Eight"});
    const std::string request = message("8.Msg");

    ProgramResult result = runWithComspec(standIn("true", test.after));

    EXPECT_EQ(result.exitStatus, 0);
    EXPECT_EQ(linesOf(result.output), test.shown);
    EXPECT_EQ(fileNames(netmail()), test.left);
    const bool storedAgain = test.left.size() == 3;
    EXPECT_EQ(contentOf(storedAgain ? "8.mSG" : "8.msg"), storedAgain ? markedCopy(request) : "");
  }
}

}  // namespace
}  // namespace kordu::testing
