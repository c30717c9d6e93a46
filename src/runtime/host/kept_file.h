// What the host layer keeps of the file that the run writes in the folder it
// holds locked.
//
// While the run holds a folder locked (lockFolderOf()) and runs no command, a
// file that it opens for writing there is the run's alone: the processed
// list, which the run opens again for every name it adds. When the handle
// that writes it closes, the layer keeps the file's permission bits, its size
// and its last bytes (KnownFileEnd), so that the next opening of it for
// writing takes them instead of looking at the file, and the handle that
// writes it answers reads of its last bytes from what it wrote and read.
//
// One handle at a time keeps a file, and only while no other handle of ours
// has that file open: two handles that write one file would each miss the
// other's writes. What is kept holds only while nothing but the run, through
// that one handle, changes the file; this class is its one owner, and
// forgets it (forget()) whenever the layer can no longer tell that this
// holds.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "runtime/host/known_file_end.h"

namespace kordu::runtime {

// What the layer knows of an open file: its permission bits and its size,
// kept up to date with the handle's own writes and cuts.
struct FileFacts {
  mode_t mode = 0;
  std::uint64_t size = 0;

  bool operator==(const FileFacts&) const = default;
};

class KeptFile {
 public:
  // The run holds `hostFolder` locked through `lockHandle`; what was kept
  // before is forgotten.
  void holdFolder(std::string_view hostFolder, int lockHandle);
  // The lock given as `lockHandle` goes. When it is the held folder's, the
  // folder is held no longer, and what was kept is forgotten.
  void releaseFolder(int lockHandle);

  // Forgets what is kept, of the handle that keeps a file and of the file
  // kept at its close; the folder stays held. The layer forgets after a
  // command, in which another program may have changed the file, when it
  // forgets its folders, and whenever it creates a file.
  void forget();
  // `hostName` was written, cut or deleted other than through the handle
  // that keeps it: the file kept at its close under that name no longer
  // holds what was kept.
  void noteChanged(std::string_view hostName);

  // What the file `hostName` of `hostFolder` was at its close, when that is
  // the file kept: an opening of it for writing may take these facts as its
  // own. nullopt for any other file.
  std::optional<FileFacts> factsAtClose(std::string_view hostFolder,
                                        std::string_view hostName) const;

  // A handle of ours has opened `hostName`: a handle that keeps that file
  // keeps it no longer.
  void noteOpened(std::string_view hostName) {
    if (open_.handle >= 0 && open_.hostName == hostName) open_.handle = -1;
  }
  // `handle` has opened `hostName` of `hostFolder` for writing, `alone` when
  // no other handle of ours has that file open. The file kept at its close
  // under that name is taken up: its last bytes go to the handle, if it
  // keeps the file. The handle keeps the file when the folder is the one
  // held, it is alone on it and no other handle keeps one.
  void openedForWriting(int handle, std::string_view hostFolder, std::string_view hostName,
                        bool alone);

  // Whether `handle` keeps a file.
  bool keeps(int handle) const { return handle >= 0 && handle == open_.handle; }
  // The last bytes, as far as they are known, of the file that `handle`
  // keeps; nullptr when `handle` keeps none.
  KnownFileEnd* endKeptBy(int handle) { return keeps(handle) ? &open_.end : nullptr; }

  // `handle` closes, with what the layer knew of its file. The file that it
  // keeps, if any, is kept at its close with those facts.
  void noteClosed(int handle, const std::optional<FileFacts>& facts);

 private:
  struct OpenKept {
    int handle = -1;  // -1 when no handle keeps a file
    std::string hostName;
    KnownFileEnd end;
  };
  struct ClosedKept {
    std::string hostName;
    FileFacts facts;
    KnownFileEnd end;
  };

  std::string folder_;  // the host path of the folder held locked; empty for none
  int lockHandle_ = -1;
  OpenKept open_;
  std::optional<ClosedKept> closed_;
};

}  // namespace kordu::runtime
