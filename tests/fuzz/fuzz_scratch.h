// A scratch folder for the fuzz targets that touch files: made once per
// process under the temporary folder and removed at exit. A target that
// makes it the working directory must be given absolute paths for its
// corpus and artifacts, or they are written into the scratch folder.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "runtime/channels/channel_table.h"
#include "runtime/dos/dos_path.h"
#include "runtime/host/posix_host_files.h"

namespace kordu::fuzz {

// The scratch folder; made and entered on the first call.
const std::filesystem::path& scratchFolder();

// "C:\TMP\KORDU-FUZZ-X\NAME": the DOS name of `name` inside the scratch folder.
std::string scratchDosName(std::string_view name);

// Replaces the file `name` in the scratch folder with `bytes`.
void writeScratchFile(std::string_view name, std::string_view bytes);

// The host layer, the name rules and a channel table for the targets, as a
// run has them, made on the first call with the working directory then.
struct ScratchRun {
  ScratchRun() : names(host.currentDirectory()), channels(host, names) {}
  runtime::PosixHostFiles host;
  runtime::DosNames names;
  runtime::ChannelTable channels;
};
ScratchRun& scratchRun();

}  // namespace kordu::fuzz
