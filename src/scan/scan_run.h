// The values of one scan run.
#pragma once

#include <array>

#include "runtime/base/text.h"
#include "runtime/dos/dos_path.h"
#include "scan/marked_messages.h"

namespace kordu::scan {

inline constexpr int kEntryCount = 1000;

struct ScanRun {
  runtime::Text MessageDirectory;
  // Entries 1 to 1000; index 0 is not used. Listing line k goes into entry
  // ((k - 1) mod 1000) + 1.
  std::array<runtime::Text, kEntryCount + 1> EntryTable;
  float EntryIndex = 0;
  float UpdatedCount = 0;
  // The message file names whose marker this run has written.
  MarkedMessages MarkedThisRun;
  // Whether the first entry has armed the scan recovery.
  bool RecoveryArmed = false;

  // Set once the folder is known: the file names of the listing and of the
  // processed list, and the folder that the messages stand in.
  runtime::Text ListingPath;        // message directory + "\msg.txt"
  runtime::Text ProcessedListPath;  // message directory + "\marked.dat"
  runtime::DosFolder MessageFolder;

  // The entry that EntryIndex names: the listing line just read, and once
  // it names a message, that message's file name.
  runtime::Text& currentEntry() { return EntryTable[runtime::roundToIndex(EntryIndex)]; }
};

}  // namespace kordu::scan
