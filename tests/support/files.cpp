/*
 * Small helpers for test files that work on whole contents in binary mode. A file that cannot be
 * opened raises an exception, so a broken setup is not mistaken for empty content.
 */
#include "support/files.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace kordu::testing {

std::string readFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path.string());
  // These iterators take raw characters; formatted input would skip blanks and line ends.
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeFile(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) throw std::runtime_error("cannot write " + path.string());
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::vector<std::string> fileNames(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    names.push_back(entry.path().filename().string());
  }
  // Directory iteration has no set order, so tests could not compare the list without sorting.
  std::sort(names.begin(), names.end());
  return names;
}

void makeReadOnly(const std::filesystem::path& path) {
  using std::filesystem::perms;
  // Only the write bits go, so mode 0644 becomes 0444.
  std::filesystem::permissions(path, perms::owner_write | perms::group_write | perms::others_write,
                               std::filesystem::perm_options::remove);
}

}  // namespace kordu::testing
