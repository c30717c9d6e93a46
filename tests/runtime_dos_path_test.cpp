#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "runtime/dos/dos_path.h"
#include "runtime/run/failure_trap.h"
#include "support/failure_of.h"
#include "support/runtime_fixture.h"

namespace kordu::runtime {
namespace {

// The components one by one, to compare with the texts a case expects.
std::vector<Text> textsOf(const PathComponents& components) {
  return std::vector<Text>(components.begin(), components.end());
}

using testing::dosName;
using testing::failureOf;

// Relative names need a real working directory. The two helpers give it in the two forms a DosPath
// holds, so that a test can put them in front of what it expects for the name itself.
class DosPathTest : public testing::RuntimeTest {
 protected:
  // The working directory in canonical form: "C:\TMP\KORDU-TEST-ABC".
  std::string canonicalCwd() const { return upperCase(dosName(dir.path())); }
  // Letter case is kept here, unlike in the canonical text, because components carry the names as
  // given. Taking the relative path drops the root, which is no component.
  std::vector<Text> cwdComponents() const {
    std::vector<Text> components;
    for (const auto& part : dir.path().relative_path())
      components.push_back(part.string());
    return components;
  }
};

struct AcceptedName {
  std::string name;
  // When set, the canonical text below starts with its own backslash, or is empty for an empty
  // name, so that it can be appended directly to the working directory.
  bool relative;  // the working directory stands in front of the expected values
  std::string canonical;
  std::vector<Text> components;
  bool hasWildcards;
};

TEST_F(DosPathTest, AcceptedNames) {
  const AcceptedName cases[] = {
      {"C:\\FIDO\\NETMAIL\\12.msg",
       false,
       "C:\\FIDO\\NETMAIL\\12.MSG",
       {"FIDO", "NETMAIL", "12.msg"},
       false},
      {"c:/fido/netmail/12.msg",
       false,
       "C:\\FIDO\\NETMAIL\\12.MSG",
       {"fido", "netmail", "12.msg"},
       false},
      {"\\fido/Netmail\\x", false, "C:\\FIDO\\NETMAIL\\X", {"fido", "Netmail", "x"}, false},
      {"\\a\\\\b\\", false, "C:\\A\\B", {"a", "b"}, false},
      {"\\a\\..\\b", false, "C:\\B", {"b"}, false},
      {"\\a\\.\\b\\.", false, "C:\\A\\B", {"a", "b"}, false},
      {"C:\\", false, "C:\\", {}, false},
      {"\\my file.txt", false, "C:\\MY FILE.TXT", {"my file.txt"}, false},
      {"\\averylongname.message",
       false,
       "C:\\AVERYLONGNAME.MESSAGE",
       {"averylongname.message"},
       false},
      {"\\name.", false, "C:\\NAME.", {"name."}, false},
      {"\\caf\xe9\x7f", false, "C:\\CAF\xe9\x7f", {"caf\xe9\x7f"}, false},
      {"\\fido\\*.msg", false, "C:\\FIDO\\*.MSG", {"fido", "*.msg"}, true},
      {"\\fido\\1?.msg", false, "C:\\FIDO\\1?.MSG", {"fido", "1?.msg"}, true},
      {"marked.dat", true, "\\MARKED.DAT", {"marked.dat"}, false},
      {"c:marked.dat", true, "\\MARKED.DAT", {"marked.dat"}, false},
      {".\\a\\.\\b", true, "\\A\\B", {"a", "b"}, false},
      {"", true, "", {}, false},
  };
  for (const AcceptedName& expected : cases) {
    SCOPED_TRACE(expected.name);
    DosPath path = names().canonicalPath(expected.name);
    std::string canonical =
        expected.relative ? canonicalCwd() + expected.canonical : expected.canonical;
    std::vector<Text> components = expected.relative ? cwdComponents() : std::vector<Text>{};
    components.insert(components.end(), expected.components.begin(), expected.components.end());
    EXPECT_EQ(path.canonical, canonical);
    EXPECT_EQ(textsOf(path.components), components);
    EXPECT_EQ(path.hasWildcards, expected.hasWildcards);
    EXPECT_EQ(path.drive, 'C');
  }
}

TEST_F(DosPathTest, DotDotClimbsOutOfTheWorkingDirectory) {
  DosPath path = names().canonicalPath("..\\x");
  std::vector<Text> components = cwdComponents();
  components.back() = "x";
  EXPECT_EQ(textsOf(path.components), components);
  EXPECT_EQ(path.canonical, upperCase(dosName(dir.path().parent_path() / "x")));
}

// Climbing above the root is refused, and so are names of three or more dots, names with a leading
// dot and names with a second dot. A relative name on a drive other than C fails with a different
// code, as there is no working directory to resolve it against.
TEST_F(DosPathTest, RefusedNames) {
  struct Refused {
    std::string name;
    FailureCode code;
  };
  const Refused cases[] = {
      {"\\..", FailureCode::badFileName},
      {"\\a\\..\\..", FailureCode::badFileName},
      {"\\...", FailureCode::badFileName},
      {"\\a\\....\\b", FailureCode::badFileName},
      {"\\.x", FailureCode::badFileName},
      {"\\..x", FailureCode::badFileName},
      {"\\a.b.c", FailureCode::badFileName},
      {"\\a..b", FailureCode::badFileName},
      {"D:marked.dat", FailureCode::deviceUnavailable},
      {"d:", FailureCode::deviceUnavailable},
      {"a:x\\y", FailureCode::deviceUnavailable},
  };
  for (const Refused& refused : cases) {
    SCOPED_TRACE(refused.name);
    EXPECT_EQ(failureOf([&] { names().canonicalPath(refused.name); }), refused.code);
  }
}

TEST_F(DosPathTest, ForbiddenCharactersAnywhereInTheName) {
  std::string forbidden = "\"+,:;<=>[]|\x01\x1f";
  // Appended separately because a string built from a literal ends at its first NUL.
  forbidden += '\0';
  for (char c : forbidden) {
    // The character is tried inside a component of a rooted name and as the last character of a
    // relative one.
    for (std::string name : {std::string("\\fido\\a") + c + "b.msg", std::string("xy") + c}) {
      SCOPED_TRACE(::testing::PrintToString(name));
      EXPECT_EQ(failureOf([&] { names().canonicalPath(name); }), FailureCode::badFileName);
    }
  }
}

TEST_F(DosPathTest, CanonicalPathOfAtMost129Characters) {
  // "C:\" and the component: 3 + 126 characters.
  EXPECT_EQ(names().canonicalPath("\\" + std::string(126, 'a')).canonical.size(), 129u);
  // The limit applies to the canonical text, not to the name as given: with the three characters
  // of "C:\", 127 letters would make 130.
  EXPECT_EQ(failureOf([&] { names().canonicalPath("\\" + std::string(127, 'a')); }),
            FailureCode::badFileName);
  // The working directory counts too.
  std::size_t room = kMaxCanonicalPathLength - canonicalCwd().size() - 1;
  // The 1 taken off above is for the backslash between folder and name. A working directory of 21
  // characters leaves room for 107, and 21 + 1 + 107 is 129.
  EXPECT_EQ(names().canonicalPath(std::string(room, 'b')).canonical.size(), 129u);
  EXPECT_EQ(failureOf([&] { names().canonicalPath(std::string(room + 1, 'b')); }),
            FailureCode::badFileName);
}

// An empty working directory and one that is not absolute both count as unknown. A rooted name
// does not need it and is still accepted.
TEST(DosNames, RelativeNamesAreRefusedWithoutAKnownWorkingDirectory) {
  for (const char* workingDirectory : {"", "relative/folder"}) {
    SCOPED_TRACE(workingDirectory);
    DosNames names(workingDirectory);
    EXPECT_EQ(names.check("x").refusal, FailureCode::deviceUnavailable);
    EXPECT_EQ(names.check("\\x").refusal, FailureCode::none);
  }
}

// The root makes the difference: "D:marked.dat" is refused because it depends on a working
// directory on that drive, while this name is complete in itself.
TEST_F(DosPathTest, AnotherDriveWithARootedNameIsAcceptedOnItsOwnDrive) {
  DosPath path = names().canonicalPath("d:\\fido\\x");
  EXPECT_EQ(path.drive, 'D');
  EXPECT_EQ(path.canonical, "D:\\FIDO\\X");
}

// The host folders the program runs in exist already; their names are not
// held to the rules for names the program is given.
TEST_F(DosPathTest, WorkingDirectoryNamesAreTakenAsTheyStand) {
  // Both folder names would be refused in a given name, one for its leading dot and the other for
  // its "+".
  std::filesystem::path odd = dir / ".config" / "a+b";
  std::filesystem::create_directories(odd);
  DosNames inOdd(odd.string());
  EXPECT_EQ(inOdd.canonicalPath("x").canonical, upperCase(dosName(odd / "x")));
}

TEST_F(DosPathTest, CheckingANameRaisesNothing) {
  DosPathResult result = names().check("\\a<b");
  EXPECT_EQ(result.refusal, FailureCode::badFileName);
  EXPECT_EQ(names().check("\\ok").refusal, FailureCode::none);
}

// Names of one folder come one after the other; what one of them made of
// its folder must not leak into the next one.
TEST_F(DosPathTest, NamesCheckedOneAfterTheOther) {
  struct Checked {
    std::string name;
    FailureCode refusal;
    std::string canonical;
    std::vector<Text> components;
    bool hasWildcards;
  };
  const Checked sequence[] = {
      {"\\fido\\net\\1.msg",
       FailureCode::none,
       "C:\\FIDO\\NET\\1.MSG",
       {"fido", "net", "1.msg"},
       false},
      {"\\fido\\net\\..", FailureCode::none, "C:\\FIDO", {"fido"}, false},
      {"\\fido\\net\\2.msg",
       FailureCode::none,
       "C:\\FIDO\\NET\\2.MSG",
       {"fido", "net", "2.msg"},
       false},
      {"\\fido\\net\\a<b", FailureCode::badFileName, "", {}, false},
      {"\\fido\\net\\3.msg",
       FailureCode::none,
       "C:\\FIDO\\NET\\3.MSG",
       {"fido", "net", "3.msg"},
       false},
      {"\\fido\\NET\\3.msg",
       FailureCode::none,
       "C:\\FIDO\\NET\\3.MSG",
       {"fido", "NET", "3.msg"},
       false},
      {"\\f*\\x", FailureCode::none, "C:\\F*\\X", {"f*", "x"}, true},
      {"\\f*\\y", FailureCode::none, "C:\\F*\\Y", {"f*", "y"}, true},
      {"\\a|b\\x", FailureCode::badFileName, "", {}, false},
      {"\\a|b\\y", FailureCode::badFileName, "", {}, false},
      {"\\..\\x", FailureCode::badFileName, "", {}, false},
      {"\\x", FailureCode::none, "C:\\X", {"x"}, false},
      {"d:\\x", FailureCode::none, "D:\\X", {"x"}, false},
      {"\\x", FailureCode::none, "C:\\X", {"x"}, false},
      {"\\" + std::string(124, 'a') + "\\b",
       FailureCode::none,
       "C:\\" + upperCase(std::string(124, 'a')) + "\\B",
       {std::string(124, 'a'), "b"},
       false},
      {"\\" + std::string(124, 'a') + "\\bc", FailureCode::badFileName, "", {}, false},
  };
  // Each name is checked on its own and put into one path that every name
  // reuses, as the channels do: nothing of the name before may stay in it.
  // It is also named as a folder and a name in it, split after its last
  // separator, as the scan names its messages.
  DosPath reused;
  DosPath inFolder;
  for (const Checked& expected : sequence) {
    SCOPED_TRACE(expected.name);
    DosPathResult result = names().check(expected.name);
    EXPECT_EQ(result.refusal, expected.refusal);
    EXPECT_EQ(names().check(expected.name, reused), expected.refusal);
    std::size_t split = expected.name.find_last_of('\\') + 1;
    EXPECT_EQ(names()
                  .folderOf(expected.name.substr(0, split))
                  .pathOf(expected.name.substr(split), inFolder),
              expected.refusal);
    if (expected.refusal != FailureCode::none) continue;
    for (const DosPath* path : {&result.path, &reused, &inFolder}) {
      EXPECT_EQ(path->canonical, expected.canonical);
      EXPECT_EQ(textsOf(path->components), expected.components);
      EXPECT_EQ(path->hasWildcards, expected.hasWildcards);
      EXPECT_EQ(path->drive, expected.canonical[0]);
    }
  }
}

// A name in a folder is the two joined: a folder written without its last
// separator is taken as written with it, and a name that is no plain
// component ("..", one holding a separator) moves to the folder it names.
TEST_F(DosPathTest, NameInAFolderIsTheTwoJoined) {
  struct Split {
    std::string folder;
    std::string name;
    std::string canonical;  // behind the working directory when relative
    bool relative;
  };
  const Split cases[] = {
      {"net\\", "1.msg", "\\NET\\1.MSG", true},
      {"net", "1.msg", "\\NET\\1.MSG", true},
      {"C:", "1.msg", "C:\\1.MSG", false},
      {"", "1.msg", "C:\\1.MSG", false},
      {"C:\\fido\\", "net\\1.msg", "C:\\FIDO\\NET\\1.MSG", false},
      {"C:\\fido\\net\\", "..", "C:\\FIDO", false},
      {"C:\\fido\\", ".", "C:\\FIDO", false},
      {"C:\\", "1.msg", "C:\\1.MSG", false},
  };
  DosPath path;
  for (const Split& c : cases) {
    SCOPED_TRACE(c.folder + " + " + c.name);
    ASSERT_EQ(names().folderOf(c.folder).pathOf(c.name, path), FailureCode::none);
    EXPECT_EQ(path.canonical, (c.relative ? canonicalCwd() : "") + c.canonical);
  }
}

// The folder's rules and a name's own rules both hold, and the length rule
// over the two: the folder's refusal is met by every name made in it.
TEST_F(DosPathTest, NameInAFolderKeepsEveryRule) {
  struct InFolder {
    std::string folder;
    std::string name;
    FailureCode refusal;
    std::string canonical;
    std::vector<Text> components;
    bool hasWildcards;
  };
  const std::string folder124 = "\\" + std::string(124, 'a') + "\\";
  const InFolder cases[] = {
      {"C:\\fido\\net\\",
       "12.msg",
       FailureCode::none,
       "C:\\FIDO\\NET\\12.MSG",
       {"fido", "net", "12.msg"},
       false},
      {"\\fido\\NET\\",
       "7.msg",
       FailureCode::none,
       "C:\\FIDO\\NET\\7.MSG",
       {"fido", "NET", "7.msg"},
       false},
      {"C:\\", "1.msg", FailureCode::none, "C:\\1.MSG", {"1.msg"}, false},
      {"\\fido\\", "*.msg", FailureCode::none, "C:\\FIDO\\*.MSG", {"fido", "*.msg"}, true},
      {folder124,
       "b",
       FailureCode::none,
       "C:\\" + upperCase(std::string(124, 'a')) + "\\B",
       {std::string(124, 'a'), "b"},
       false},
      {folder124, "bc", FailureCode::badFileName, "", {}, false},
      {"\\fido\\", "a|b", FailureCode::badFileName, "", {}, false},
      {"\\fido\\", "1.msg.x", FailureCode::badFileName, "", {}, false},
      {"\\", "..", FailureCode::badFileName, "", {}, false},
      {"\\a|b\\", "1.msg", FailureCode::badFileName, "", {}, false},
      {"\\..\\", "1.msg", FailureCode::badFileName, "", {}, false},
      {"d:\\x\\", "1.msg", FailureCode::none, "D:\\X\\1.MSG", {"x", "1.msg"}, false},
  };
  DosPath path;
  for (const InFolder& c : cases) {
    SCOPED_TRACE(c.folder + " + " + c.name);
    EXPECT_EQ(names().folderOf(c.folder).pathOf(c.name, path), c.refusal);
    if (c.refusal != FailureCode::none) continue;
    EXPECT_EQ(path.canonical, c.canonical);
    EXPECT_EQ(textsOf(path.components), c.components);
    EXPECT_EQ(path.hasWildcards, c.hasWildcards);
  }
  DosNames unknownWorkingDirectory("");
  EXPECT_EQ(unknownWorkingDirectory.folderOf("net\\").pathOf("1.msg", path),
            FailureCode::deviceUnavailable);
}

// A folder holds what it applied, whatever the rules name afterwards, and a
// path that served a name elsewhere holds nothing of it once a folder made
// a name in it.
TEST_F(DosPathTest, AFolderKeepsWhatItAppliedAndAPathNothingOfItsLastName) {
  DosNames& rules = names();
  DosFolder fido = rules.folderOf("\\fido\\net\\");
  DosFolder mail = rules.folderOf("\\Mail\\box\\");
  DosPath path = rules.canonicalPath("\\a\\b\\c\\d\\1.msg");
  rules.check("\\other\\2.msg");  // the rules keep another folder now
  ASSERT_EQ(fido.pathOf("5.msg", path), FailureCode::none);
  EXPECT_EQ(path.canonical, "C:\\FIDO\\NET\\5.MSG");
  EXPECT_EQ(textsOf(path.components), (std::vector<Text>{"fido", "net", "5.msg"}));
  ASSERT_EQ(mail.pathOf("6.msg", path), FailureCode::none);
  EXPECT_EQ(path.canonical, "C:\\MAIL\\BOX\\6.MSG");
  EXPECT_EQ(textsOf(path.components), (std::vector<Text>{"Mail", "box", "6.msg"}));
  ASSERT_EQ(fido.pathOf("..", path), FailureCode::none);
  EXPECT_EQ(textsOf(path.components), (std::vector<Text>{"fido"}));
  ASSERT_EQ(fido.pathOf("7.msg", path), FailureCode::none);
  EXPECT_EQ(textsOf(path.components), (std::vector<Text>{"fido", "net", "7.msg"}));
}

// The last component is cut off together with its backslash, except at the root, where the
// backslash stays: "C:\X" gives "C:\". The root is its own folder.
TEST_F(DosPathTest, CanonicalFolder) {
  EXPECT_EQ(canonicalFolder(names().canonicalPath("\\fido\\netmail\\12.msg")), "C:\\FIDO\\NETMAIL");
  EXPECT_EQ(canonicalFolder(names().canonicalPath("\\x")), "C:\\");
  EXPECT_EQ(canonicalFolder(names().canonicalPath("C:\\")), "C:\\");
}

}  // namespace
}  // namespace kordu::runtime
