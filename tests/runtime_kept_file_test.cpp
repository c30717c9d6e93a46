#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "runtime/host/kept_file.h"

namespace kordu::runtime {
namespace {

// The run holds "/net" locked through descriptor 9 and writes its list
// "marked.dat" there; handles 3 to 6 are the layer's openings.
constexpr std::string_view kFolder = "/net";
constexpr int kLock = 9;
constexpr std::string_view kList = "marked.dat";
constexpr FileFacts kListFacts{0100644, 3};

// Something that happens to what is kept, and whether it is still kept
// after it.
struct Event {
  const char* what;
  std::function<void(KeptFile&)> happen;
  bool stillKept;
};

class KeptFileTest : public ::testing::Test {
 protected:
  void SetUp() override { startAfresh(); }

  void startAfresh() {
    kept = KeptFile();
    kept.holdFolder(kFolder, kLock);
  }

  // `handle` opens the list alone for writing, writes "abc" into it and
  // closes it.
  void writeListAndClose(int handle) {
    kept.openedForWriting(handle, kFolder, kList, true);
    ASSERT_NE(kept.endKeptBy(handle), nullptr);
    kept.endKeptBy(handle)->noteWrite(0, std::string_view("abc"), 0);
    kept.noteClosed(handle, kListFacts);
  }

  // What the handle answers from memory for a read of the whole list.
  std::string knownBytes(int handle) {
    KnownFileEnd* end = kept.endKeptBy(handle);
    if (end == nullptr) return "(not kept)";
    std::string into(8, '?');
    std::size_t count = 0;
    if (!end->read(0, into, kListFacts.size, count)) return "(nothing known)";
    into.resize(count);
    return into;
  }

  bool listKept() { return kept.factsAtClose(kFolder, kList).has_value(); }

  KeptFile kept;
};

// The list's next opening for writing takes over its facts and its last
// bytes; they are taken once.
TEST_F(KeptFileTest, TheListIsKeptAtItsCloseForItsNextOpening) {
  writeListAndClose(3);
  EXPECT_EQ(kept.factsAtClose(kFolder, kList), kListFacts);
  EXPECT_EQ(kept.factsAtClose("/elsewhere", kList), std::nullopt);
  EXPECT_EQ(kept.factsAtClose(kFolder, "MARKED.DAT"), std::nullopt) << "another host file";
  EXPECT_EQ(kept.factsAtClose(kFolder, "12.msg"), std::nullopt);
  kept.openedForWriting(4, kFolder, kList, true);
  EXPECT_EQ(knownBytes(4), "abc");
  EXPECT_FALSE(listKept());
  EXPECT_EQ(knownBytes(3), "(not kept)");
}

// A handle that keeps a file afresh knows none of its bytes, whatever the
// file kept before it held.
TEST_F(KeptFileTest, AFileKeptAfreshKnowsNothingOfItsEnd) {
  writeListAndClose(3);
  kept.openedForWriting(4, kFolder, "other.dat", true);
  EXPECT_EQ(knownBytes(4), "(nothing known)");
  EXPECT_TRUE(listKept());
}

TEST_F(KeptFileTest, OnlyAnOpeningAloneInTheHeldFolderKeepsItsFile) {
  struct Case {
    const char* what;
    std::function<void(KeptFile&)> before;
    std::string_view folder;
    bool alone;
    bool keeps;
  };
  const Case cases[] = {
      {"alone in the held folder", [](KeptFile&) {}, kFolder, true, true},
      {"in another folder", [](KeptFile&) {}, "/elsewhere", true, false},
      {"beside another handle of ours on the file", [](KeptFile&) {}, kFolder, false, false},
      {"with no folder held", [](KeptFile& k) { k.releaseFolder(kLock); }, kFolder, true, false},
      {"while another handle keeps a file",
       [](KeptFile& k) { k.openedForWriting(3, kFolder, "other.dat", true); }, kFolder, true,
       false},
      {"after that handle closed",
       [](KeptFile& k) {
         k.openedForWriting(3, kFolder, "other.dat", true);
         k.noteClosed(3, kListFacts);
       },
       kFolder, true, true},
      {"in a folder held anew",
       [](KeptFile& k) {
         k.releaseFolder(kLock);
         k.holdFolder("/elsewhere", kLock + 1);
       },
       "/elsewhere", true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    startAfresh();
    c.before(kept);
    kept.openedForWriting(5, c.folder, kList, c.alone);
    EXPECT_EQ(kept.endKeptBy(5) != nullptr, c.keeps);
    kept.noteClosed(5, kListFacts);
    EXPECT_EQ(kept.factsAtClose(c.folder, kList).has_value(), c.keeps);
  }
}

TEST_F(KeptFileTest, WhatTheListWasAtItsCloseGoesWhenItMayHaveChanged) {
  const Event events[] = {
      {"nothing", [](KeptFile&) {}, true},
      {"forgetting", [](KeptFile& k) { k.forget(); }, false},
      {"a change of the list", [](KeptFile& k) { k.noteChanged(kList); }, false},
      {"a change of another file", [](KeptFile& k) { k.noteChanged("12.msg"); }, true},
      {"a change of another host file whose name differs in case",
       [](KeptFile& k) { k.noteChanged("MARKED.DAT"); }, true},
      {"the folder's lock let go", [](KeptFile& k) { k.releaseFolder(kLock); }, false},
      {"another lock let go", [](KeptFile& k) { k.releaseFolder(kLock + 1); }, true},
      {"no lock let go", [](KeptFile& k) { k.releaseFolder(-1); }, true},
      {"the folder locked anew", [](KeptFile& k) { k.holdFolder(kFolder, kLock + 1); }, false},
      {"an opening of the list that does not write it", [](KeptFile& k) { k.noteOpened(kList); },
       true},
      {"an opening for writing of a list of the same name elsewhere",
       [](KeptFile& k) { k.openedForWriting(4, "/elsewhere", kList, true); }, true},
      {"the close of a handle that keeps nothing",
       [](KeptFile& k) {
         k.noteClosed(4, FileFacts{0100600, 7});
       },
       true},
  };
  for (const Event& e : events) {
    SCOPED_TRACE(e.what);
    startAfresh();
    writeListAndClose(3);
    e.happen(kept);
    EXPECT_EQ(kept.factsAtClose(kFolder, kList),
              e.stillKept ? std::optional(kListFacts) : std::nullopt);
  }
}

// A handle that stops keeping its file leaves nothing kept at its close.
TEST_F(KeptFileTest, WhatStopsAHandleKeepingItsFile) {
  const Event events[] = {
      {"its own writes", [](KeptFile& k) { k.noteChanged(kList); }, true},
      {"another opening of its file", [](KeptFile& k) { k.noteOpened(kList); }, false},
      {"an opening of another file", [](KeptFile& k) { k.noteOpened("12.msg"); }, true},
      {"an opening for writing of the same name elsewhere",
       [](KeptFile& k) { k.openedForWriting(4, "/elsewhere", kList, true); }, false},
      {"forgetting", [](KeptFile& k) { k.forget(); }, false},
      {"the folder's lock let go", [](KeptFile& k) { k.releaseFolder(kLock); }, false},
      {"the close of another handle", [](KeptFile& k) { k.noteClosed(4, kListFacts); }, true},
  };
  for (const Event& e : events) {
    SCOPED_TRACE(e.what);
    startAfresh();
    kept.openedForWriting(3, kFolder, kList, true);
    kept.endKeptBy(3)->noteWrite(0, std::string_view("abc"), 0);
    e.happen(kept);
    EXPECT_EQ(knownBytes(3), e.stillKept ? "abc" : "(not kept)");
    kept.noteClosed(3, kListFacts);
    EXPECT_EQ(listKept(), e.stillKept);
  }
}

// One file is kept at its close at a time: the last one that a keeping
// handle closed. A file reopened while another handle keeps its own is
// taken up all the same, and keeps nothing.
TEST_F(KeptFileTest, TheFileClosedLastIsTheOneKept) {
  writeListAndClose(3);
  kept.openedForWriting(4, kFolder, "12.msg", true);
  kept.openedForWriting(5, kFolder, kList, true);
  EXPECT_EQ(knownBytes(5), "(not kept)");
  EXPECT_FALSE(listKept());
  kept.noteClosed(5, kListFacts);
  EXPECT_FALSE(listKept());
  kept.noteClosed(4, FileFacts{0100600, 190});
  EXPECT_EQ(kept.factsAtClose(kFolder, "12.msg"), (FileFacts{0100600, 190}));
  writeListAndClose(6);
  EXPECT_TRUE(listKept());
  EXPECT_EQ(kept.factsAtClose(kFolder, "12.msg"), std::nullopt);
}

// A handle whose facts the layer never learned leaves nothing to take.
TEST_F(KeptFileTest, ACloseWithoutFactsKeepsNothing) {
  writeListAndClose(3);
  kept.openedForWriting(4, kFolder, kList, true);
  kept.noteClosed(4, std::nullopt);
  EXPECT_FALSE(listKept());
}

}  // namespace
}  // namespace kordu::runtime
