// A scratch folder for the fuzz targets that touch files: made once per
// process under the temporary folder and removed at exit. A target that
// makes it the working directory must be given absolute paths for its
// corpus and artifacts, or they are written into the scratch folder.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace kordu::fuzz {

// The scratch folder; made and entered on the first call.
const std::filesystem::path& scratchFolder();

// "C:\TMP\KORDU-FUZZ-X\NAME": the DOS name of `name` inside the scratch folder.
std::string scratchDosName(std::string_view name);

// Replaces the file `name` in the scratch folder with `bytes`.
void writeScratchFile(std::string_view name, std::string_view bytes);

}  // namespace kordu::fuzz
