// Reading and writing whole files in tests, byte for byte.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace kordu::testing {

std::string readFile(const std::filesystem::path& path);
void writeFile(const std::filesystem::path& path, const std::string& bytes);
// The names in a folder, sorted.
std::vector<std::string> fileNames(const std::filesystem::path& folder);
void makeReadOnly(const std::filesystem::path& path);

}  // namespace kordu::testing
