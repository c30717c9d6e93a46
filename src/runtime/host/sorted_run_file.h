// Sorted runs of directory entries in an unnamed temporary file, read back
// merged.
//
// A search of a large folder must not hold every entry in memory: a folder
// may hold 100,000 messages, and the program runs in a few megabytes whatever
// their number. The entry list sorts a few thousand entries at a time and
// writes them here as one run; reading merges the runs, each through a small
// buffer, so that memory grows only by that buffer per run. The file has no
// name (O_TMPFILE, else a name unlinked at once), so nothing of it is ever
// seen in a folder, and it is gone when it is closed.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

#include "runtime/base/text.h"

namespace kordu::runtime {

struct SpilledEntry {
  std::uint64_t size = 0;
  std::int64_t modifiedSeconds = 0;
  std::uint8_t flags = 0;
  Text hostName;
};

class SortedRunFile {
 public:
  SortedRunFile() = default;
  SortedRunFile(SortedRunFile&& other) noexcept;
  SortedRunFile& operator=(SortedRunFile&& other) noexcept;
  SortedRunFile(const SortedRunFile&) = delete;
  SortedRunFile& operator=(const SortedRunFile&) = delete;
  ~SortedRunFile();

  // Writes one run of `count` entries, entryAt(0) to entryAt(count - 1), which
  // the caller gives in DOS order, one at a time: the run is never held whole
  // a second time. False when the temporary file cannot be made or written;
  // the run is then not kept, and the caller keeps its entries in memory.
  bool writeRun(std::size_t count, const std::function<SpilledEntry(std::size_t)>& entryAt);

  bool empty() const { return runs_.empty(); }

  // Reads the entries of one run in order.
  class RunReader {
   public:
    RunReader(int handle, std::uint64_t begin, std::uint64_t end);
    // False at the end of the run, or when the file can no longer be read.
    bool next(SpilledEntry& entry);
    // After next() gave false: 0 at the run's end, else the errno of the
    // file that could no longer be read (EIO when it ended before the run).
    int error() const { return error_; }

   private:
    bool fill(std::size_t wanted);

    int handle_;
    std::uint64_t position_;  // in the file, of the first byte after the buffer
    std::uint64_t end_;
    std::vector<char> buffer_;
    std::size_t taken_ = 0;
    int error_ = 0;
  };

  // One reader per run, each at the run's start.
  std::vector<RunReader> readers() const;

 private:
  bool openFile();

  struct Run {
    std::uint64_t begin;
    std::uint64_t end;
  };
  int handle_ = -1;
  std::uint64_t size_ = 0;
  std::vector<Run> runs_;
};

}  // namespace kordu::runtime
