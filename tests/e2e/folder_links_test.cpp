// Symbolic links planted in the message folder by whoever else may write it.
// Nothing that a scan writes or creates is reached through a link: a link
// is read as the file it names and deleted as itself, and nothing outside
// the folder changes or appears, whatever the links point to.
#include <gtest/gtest.h>

#include <optional>
#include <ostream>

#include "support/folder_snapshot.h"
#include "support/netmail_fixture.h"
#include "support/screen_lines.h"

namespace kordu::testing {
namespace {

namespace fs = std::filesystem;

class FolderLinks : public NetmailTest {
 protected:
  void SetUp() override {
    NetmailTest::SetUp();
    fs::create_directory(outside());
    writeFile(outside() / "victim.txt", "the sysop's own file\r\n");
    fs::permissions(outside() / "victim.txt", fs::perms(0640));
    writeFile(outside() / "request.msg", messageBytes({.from = "Outside"}));
    writeFile(outside() / "processed.msg", messageBytes({.from = "Outside", .attributeLow = 0x02}));
  }

  fs::path outside() const { return dir / "outside"; }
  // `name` in the message folder, a link to `target` in the outside folder,
  // which need not exist.
  void plantLink(const std::string& name, const std::string& target) {
    fs::create_symlink(outside() / target, netmail() / name);
  }
  // An interpreter that lists as kordu-command does and then replaces
  // `name`, now listed, by a link to `target` outside.
  std::string listingThenLink(const std::string& name, const std::string& target) {
    fs::path script = dir / "lister";
    writeFile(script, "#!/bin/sh\n\"" KORDU_COMMAND_BINARY "\" \"$@\" || exit\nrm netmail/" + name +
                          " && ln -s '" + (outside() / target).string() + "' netmail/" + name +
                          "\n");
    fs::permissions(script, fs::perms::owner_all);
    return script.string();
  }
};

struct LinkCase {
  const char* name;
  const char* link;    // in the message folder
  const char* target;  // in the outside folder; need not exist
  // Planted once the listing is written, over a message of that name that
  // the listing shows.
  bool afterTheListing;
  Lines shown;         // report addresses masked
  bool requestMarked;  // 1.msg, a new request
  // The message folder afterwards: each name, and whether it is a link.
  std::vector<std::pair<std::string, bool>> left;
};

void PrintTo(const LinkCase& linkCase, std::ostream* out) {
  *out << linkCase.name;
}

const Lines kNewRequest = newRequestLines("Sysop Tester", "1.msg");

const LinkCase kLinkCases[] = {
    // The scan deletes the old listing, the link itself, before the listing
    // command runs, and lists into a new file.
    {"ListingLinkedToAnOutsideFile",
     "msg.txt",
     "victim.txt",
     false,
     concat({scanHeading(), kNewRequest, {summary(1)}}),
     true,
     {{"1.msg", false}, {"marked.dat", false}}},
    // A dangling link goes as well: nothing is created through it, and the
    // listing is a new file.
    {"DanglingListingLink",
     "msg.txt",
     "listing.txt",
     false,
     concat({scanHeading(), kNewRequest, {summary(1)}}),
     true,
     {{"1.msg", false}, {"marked.dat", false}}},
    // The marker is written, the name cannot be listed.
    {"ListLinkedToAnOutsideFile",
     "marked.dat",
     "victim.txt",
     false,
     concat({scanHeading(), kNewRequest, {kErrorOpeningMsg, summary(1)}}),
     true,
     {{"1.msg", false}, {"marked.dat", true}}},
    {"DanglingListLink",
     "marked.dat",
     "list.dat",
     false,
     concat({scanHeading(), kNewRequest, {kErrorOpeningMsg, summary(1)}}),
     true,
     {{"1.msg", false}, {"marked.dat", true}}},
    // Read as the request it names, refused as a read-only message is.
    {"MessageLinkedToAnOutsideRequest",
     "5.msg",
     "request.msg",
     false,
     concat({scanHeading(),
             kNewRequest,
             newRequestLines("Outside", "5.msg"),
             {kErrorOpeningMsg, summary(1)}}),
     true,
     {{"1.msg", false}, {"5.msg", true}, {"marked.dat", false}}},
    // Deleted as already processed: the link goes, the file it names stays.
    {"MessageLinkedToAnOutsideProcessedRequest",
     "5.msg",
     "processed.msg",
     false,
     concat({scanHeading(), kNewRequest, processedRequestLines("Outside", "5.msg"), {summary(1)}}),
     true,
     {{"1.msg", false}, {"marked.dat", false}}},
    // A listed message that has become a dangling link is not created
    // through it.
    {"ListedMessageReplacedByADanglingLink",
     "7.msg",
     "created.msg",
     true,
     concat({scanHeading(), kNewRequest, {kErrorOpeningMsg, summary(1)}}),
     true,
     {{"1.msg", false}, {"7.msg", true}, {"marked.dat", false}}},
};

class FolderLink : public FolderLinks, public ::testing::WithParamInterface<LinkCase> {};

std::vector<std::pair<std::string, bool>> entriesOf(const fs::path& folder) {
  std::vector<std::pair<std::string, bool>> entries;
  for (const std::string& name : fileNames(folder))
    entries.emplace_back(name, fs::is_symlink(folder / name));
  return entries;
}

TEST_P(FolderLink, NothingOutsideTheFolderChangesOrAppears) {
  const LinkCase& linkCase = GetParam();
  addMessage("1.msg");
  const std::string request = message("1.msg");
  std::optional<std::string> interpreter;
  if (linkCase.afterTheListing) {
    addMessage(linkCase.link, {.to = "Sysop"});
    interpreter = listingThenLink(linkCase.link, linkCase.target);
  } else {
    plantLink(linkCase.link, linkCase.target);
  }
  const FolderFacts outsideBefore = factsOf(outside());

  ProgramResult result =
      runProgram({.workingDirectory = dir.path(), .environment = {{"COMSPEC", interpreter}}});

  EXPECT_EQ(result.exitStatus, 0);
  EXPECT_EQ(linesOf(result.output), linkCase.shown);
  EXPECT_EQ(factsOf(outside()), outsideBefore);
  EXPECT_EQ(entriesOf(netmail()), linkCase.left);
  EXPECT_EQ(message("1.msg"), linkCase.requestMarked ? markedCopy(request) : request);
}

INSTANTIATE_TEST_SUITE_P(Planted, FolderLink, ::testing::ValuesIn(kLinkCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kordu::testing
