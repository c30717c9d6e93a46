// The start of an existing file, read without a channel.
//
// The clean-up reads a listed message's header to decide whether to delete
// it. The file stays open while the reader holds a FileStart, so that the
// deletion goes through the same opening: what the opening learned answers
// the deletion's checks, and the file is not found again by its name.
#pragma once

#include <cstddef>
#include <optional>

#include "runtime/base/text.h"
#include "runtime/channels/channels.h"
#include "runtime/dos/dos_path.h"

namespace kordu::runtime {

class FileStart {
 public:
  // Reads up to `byteCount` bytes from the start of `fileName` without
  // creating or changing it. Never raises: bytes() is nullopt when the name
  // is refused, the file is missing or cannot be opened or read for reading,
  // and the file is then not held open.
  FileStart(Channels& channels, const Text& fileName, std::size_t byteCount);
  ~FileStart();
  FileStart(const FileStart&) = delete;
  FileStart& operator=(const FileStart&) = delete;

  const std::optional<Text>& bytes() const { return bytes_; }

  // Whether the name passed the rules and the host has no such file or no
  // such folder: what a deletion by that name would find too.
  bool missing() const { return missing_; }

  // Deletes the file that was read, which bytes() must hold, with the
  // failures of killFiles() on its name: 55 while a channel holds it open,
  // 75 when it is read-only, 70 while another program locks it, 53 when it
  // went away meanwhile. Closes it.
  void deleteFile();

 private:
  void close();

  Channels& channels_;
  DosPath path_;
  int handle_ = -1;
  std::optional<Text> bytes_;
  bool missing_ = false;
};

}  // namespace kordu::runtime
