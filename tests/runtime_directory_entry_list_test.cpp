#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "runtime/dos/dos_name_order.h"
#include "runtime/host/directory_entry_list.h"

namespace kordu::runtime {
namespace {

struct Added {
  std::string hostName;
  bool isDirectory;
  std::uint64_t size;
  std::int64_t modifiedSeconds;
};

// Names that differ in letter case only, and sizes and flags that tell each
// entry apart, in an order that is not the DOS order.
std::vector<Added> shuffledEntries(std::size_t count) {
  std::vector<Added> entries;
  for (std::size_t i = 0; i < count; ++i) {
    std::string name = std::to_string(i / 2 + 1) + (i % 2 == 0 ? ".msg" : ".MSG");
    entries.push_back(Added{name, i % 7 == 0, i * 3 + 1, static_cast<std::int64_t>(1'000'000 + i)});
  }
  std::mt19937 random(42);
  std::shuffle(entries.begin(), entries.end(), random);
  return entries;
}

DirectoryEntryList listOf(const std::vector<Added>& entries) {
  DirectoryEntryList list;
  for (const Added& added : entries) {
    list.add(added.hostName, added.isDirectory, added.size, added.modifiedSeconds);
  }
  list.sortByDosName();
  return list;
}

void expectInDosOrder(const DirectoryEntryList& list, std::vector<Added> expected) {
  std::sort(expected.begin(), expected.end(),
            [](const Added& a, const Added& b) { return dosNameBefore(a.hostName, b.hostName); });
  ASSERT_EQ(list.size(), expected.size());
  std::size_t at = 0;
  for (const DirectoryEntry& entry : list) {
    ASSERT_LT(at, expected.size());
    SCOPED_TRACE(expected[at].hostName);
    EXPECT_EQ(entry.hostName, expected[at].hostName);
    EXPECT_EQ(entry.isDirectory, expected[at].isDirectory);
    EXPECT_EQ(entry.size, expected[at].size);
    EXPECT_EQ(entry.modifiedSeconds, expected[at].modifiedSeconds);
    EXPECT_EQ(entry.extension, "MSG");
    ++at;
  }
  EXPECT_EQ(at, expected.size());
}

// Below one run everything stays in memory; at a run and beyond the entries
// go through the temporary file and come back merged.
TEST(DirectoryEntryList, EveryEntryOnceInDosOrder) {
  const std::size_t perRun = DirectoryEntryList::kEntriesPerRun;
  for (std::size_t count :
       {std::size_t{0}, std::size_t{1}, perRun - 1, perRun, perRun + 1, 3 * perRun + 17}) {
    SCOPED_TRACE(count);
    std::vector<Added> entries = shuffledEntries(count);
    expectInDosOrder(listOf(entries), entries);
  }
}

TEST(DirectoryEntryList, AMovedListAndItsEntriesByIndex) {
  std::vector<Added> entries = shuffledEntries(2 * DirectoryEntryList::kEntriesPerRun + 3);
  DirectoryEntryList moved = listOf(entries);
  DirectoryEntryList list = std::move(moved);
  expectInDosOrder(list, entries);
  // A second pass gives the same again.
  expectInDosOrder(list, entries);
  EXPECT_EQ(list[0].hostName, "1.MSG");
  EXPECT_EQ(list[1].hostName, "1.msg");
  EXPECT_EQ(list.front().hostName, "1.MSG");
}

// Sorting compares the first eight upper-cased bytes as one number and only
// then whole names: names alike in those bytes, names that are the start of
// others and bytes above 7Fh must come out as DOS orders them, in memory and
// through the runs.
TEST(DirectoryEntryList, NamesAlikeInTheirFirstBytesKeepDosOrder) {
  const std::vector<std::string> tricky = {"12345678.MSG",
                                           "12345678.msg",
                                           "12345678.TXT",
                                           "12345678",
                                           "1234567",
                                           "1234567.A",
                                           "AB",
                                           "AB.",
                                           "ab.c",
                                           "AB.C",
                                           "aBcDeFgHiJ",
                                           "ABCDEFGHIJ",
                                           "abcdefghi",
                                           "\xc3\xa9.msg",
                                           "\xc3\x89.msg",
                                           "_.MSG",
                                           "Z.MSG",
                                           "z",
                                           "a",
                                           "A",
                                           "A\xc3\xa9",
                                           "B",
                                           "@",
                                           "[",
                                           "`",
                                           "{"};
  for (std::size_t copies : {std::size_t{1}, DirectoryEntryList::kEntriesPerRun / 8}) {
    SCOPED_TRACE(copies);
    std::vector<std::string> names;
    for (std::size_t copy = 0; copy < copies; ++copy) {
      for (const std::string& name : tricky)
        names.push_back(copy == 0 ? name : name + std::to_string(copy));
    }
    std::mt19937 random(7);
    std::shuffle(names.begin(), names.end(), random);
    DirectoryEntryList list;
    for (const std::string& name : names)
      list.add(name, false, 0, 0);
    list.sortByDosName();
    std::sort(names.begin(), names.end(),
              [](const std::string& a, const std::string& b) { return dosNameBefore(a, b); });
    std::vector<std::string> listed;
    for (const DirectoryEntry& entry : list)
      listed.push_back(entry.hostName);
    EXPECT_EQ(listed, names);
  }
}

}  // namespace
}  // namespace kordu::runtime
