// The file that ">" names: created, or emptied when it exists, before the
// listing goes into it, and kept only when the listing went into it whole.
//
// The file usually lies in a message folder that another user (the
// tosser's) may write, so the name may stand for a symbolic link, a FIFO or
// a folder planted there. The host layer writes only a regular file reached
// without a link (HostFiles::create() and open()); anything else is refused
// and left untouched, as is whatever a link points to.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "runtime/dos/dos_path.h"
#include "runtime/host/folder_memory.h"
#include "runtime/host/host_files.h"

namespace kordu::command {

// The DOS path of the output file that `name` gives: absent for an empty
// name, one with wildcards, or one that the name rules refuse.
std::optional<runtime::DosPath> outputPathOf(runtime::DosNames& names, std::string_view name);

// What became of an output file that did not take its listing whole.
enum class Discarded {
  deleted,  // it is gone
  emptied,  // it could not be deleted, and holds nothing now
  kept,     // it could be neither deleted nor emptied
};

// Why the output file failed, in the host's words: the file as the host
// names it ("/fido/netmail/msg.txt") and the errno of the failing call, 0
// when the host told none.
struct HostReason {
  std::string hostPath;
  int hostErrno = 0;
};

struct CreatedOutput;

// A file that lost its listing when it was closed: what became of it, and
// the errno of the failed close.
struct LostAtClose {
  Discarded outcome = Discarded::kept;
  int hostErrno = 0;
};

class OutputFile {
 public:
  // Creates the file at `path`, or empties the one there, and opens it for
  // writing. No file when that is refused, and why: nothing was created or
  // changed.
  static CreatedOutput create(runtime::HostFiles& host, runtime::FolderMemory& folders,
                              const runtime::DosPath& path);

  OutputFile(OutputFile&& other) noexcept;
  OutputFile& operator=(OutputFile&&) = delete;
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;
  // Closes a file that neither keep() nor discard() closed.
  ~OutputFile();

  int handle() const { return handle_; }

  // The failure with `hostErrno` of a call on this file, for its message.
  HostReason reason(int hostErrno) const { return {hostPath_, hostErrno}; }

  // Closes the file, which holds the whole listing: absent then. When the
  // host reports that closing failed, what was written may be lost, so the
  // file is deleted after all (by its name, the handle being gone), and
  // what became of it is returned.
  std::optional<LostAtClose> keep();

  // Deletes the file, which did not take the whole listing, and closes it;
  // one that cannot be deleted is emptied, so that no part of a listing is
  // ever left to be read as a whole one.
  Discarded discard();

 private:
  OutputFile(runtime::HostFiles& host, runtime::DosPath path, int handle, std::string hostPath);
  void close();

  runtime::HostFiles& host_;
  runtime::DosPath path_;
  int handle_ = -1;
  std::string hostPath_;  // as the host named the file when it was made
};

struct CreatedOutput {
  std::optional<OutputFile> file;
  HostReason refusal;  // when there is no file
};

}  // namespace kordu::command
