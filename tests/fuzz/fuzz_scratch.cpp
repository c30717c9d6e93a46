/*
 * Gives the fuzz targets one folder and one run per process, both held in function-local statics
 * and made on first use. DOS names and file writes start from that folder, so the first of either
 * creates it.
 */
#include "fuzz_scratch.h"

#include <stdlib.h>

#include <cstdlib>
#include <fstream>
#include <stdexcept>

namespace kordu::fuzz {
namespace {

void removeScratchFolder() {
  std::error_code ignored;
  std::filesystem::current_path(std::filesystem::temp_directory_path(), ignored);
  std::filesystem::remove_all(scratchFolder(), ignored);
}

}  // namespace

const std::filesystem::path& scratchFolder() {
  static const std::filesystem::path folder = [] {
    std::string pattern = (std::filesystem::temp_directory_path() / "kordu-fuzz-XXXXXX").string();
    // mkdtemp replaces the X's in place, so the pattern must be a writable string and afterwards
    // holds the real name.
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    std::atexit(removeScratchFolder);
    return std::filesystem::path(pattern);
  }();
  return folder;
}

std::string scratchDosName(std::string_view name) {
  // Letter case stays as the host has it, and an empty name leaves a backslash at the end.
  std::string dosName = "C:" + (scratchFolder() / name).string();
  for (char& c : dosName) {
    if (c == '/') c = '\\';
  }
  return dosName;
}

void writeScratchFile(std::string_view name, std::string_view bytes) {
  std::ofstream file(scratchFolder() / name, std::ios::binary | std::ios::trunc);
  file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!file) throw std::runtime_error("cannot write a scratch file");
}

ScratchRun& scratchRun() {
  static ScratchRun run;
  return run;
}

}  // namespace kordu::fuzz
