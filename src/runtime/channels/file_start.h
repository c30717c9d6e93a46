// The start of an existing file, read without a channel.
//
// The clean-up reads a listed message's header to decide whether to delete
// it. The file stays open while the reader holds it, so that the deletion
// goes through the same opening: what the opening learned answers the
// deletion's checks, and the file is not found again by its name. One reader
// serves a whole list: its name and byte buffers are used again for every
// file.
#pragma once

#include <cstddef>
#include <string_view>

#include "runtime/base/text.h"
#include "runtime/channels/channel_table.h"
#include "runtime/dos/dos_path.h"
#include "runtime/host/host_files.h"

namespace kordu::runtime {

class FileStart {
 public:
  explicit FileStart(HostFiles& host) : host_(host) {}
  ~FileStart();
  FileStart(const FileStart&) = delete;
  FileStart& operator=(const FileStart&) = delete;

  // Lets go of the file read before, then reads up to `byteCount` bytes from
  // the start of the file `name` in `folder` without creating or changing
  // it. Never raises: readable() is false when the name is refused or holds
  // wildcards, or the file is missing or cannot be opened or read for
  // reading, and the file is then not held open.
  void read(const DosFolder& folder, std::string_view name, std::size_t byteCount);

  bool readable() const { return readable_; }
  // The bytes read; valid until the next read().
  std::string_view bytes() const { return bytes_; }

  // Whether the name passed the rules and the host has no such file or no
  // such folder: what a deletion by that name would find too.
  bool missing() const { return missing_; }

  // Deletes the file that was read, which must be readable(), with the
  // failures of killFiles() on its name: 55 while one of `channels` holds it
  // open, 75 when it is read-only, 70 while another program locks it.
  // False when it went away meanwhile: there was nothing left to delete.
  // Closes it.
  bool deleteFile(const ChannelTable& channels);

  // Lets go of the file read, if it is still held.
  void close();

 private:
  HostFiles& host_;
  DosPath path_;
  int handle_ = -1;
  Text bytes_;
  bool readable_ = false;
  bool missing_ = false;
};

}  // namespace kordu::runtime
