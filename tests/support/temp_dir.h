// A temporary folder for one test, removed when the test passes and kept
// (its path printed) when it fails, so the files can be looked at.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace kordu::testing {

class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
};

// A fixture whose test runs with a fresh temporary folder as `dir`.
class TempDirTest : public ::testing::Test {
 protected:
  TempDir dir;
};

}  // namespace kordu::testing
