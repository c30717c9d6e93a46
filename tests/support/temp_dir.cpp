/*
 * Creates a uniquely named folder and decides on destruction whether it stays. That decision reads
 * the current test's result, so the object has to go while its test is still current, as a fixture
 * member does.
 */
#include "support/temp_dir.h"

#include <cstdlib>
#include <iostream>

namespace kordu::testing {

TempDir::TempDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "kordu-test-XXXXXX").string();
  // mkdtemp replaces the X's inside pattern, so made points into that string.
  char* made = ::mkdtemp(pattern.data());
  if (made == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = made;
}

TempDir::~TempDir() {
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  if (info != nullptr && info->result()->Failed()) {
    std::cerr << "kept the test folder " << path_ << '\n';
    return;
  }
  std::error_code ignored;
  // Read-only files and folders made by a test must not keep it from going.
  for (auto& entry : std::filesystem::recursive_directory_iterator(path_, ignored)) {
    std::filesystem::permissions(entry.path(), std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ignored);
  }
  std::filesystem::remove_all(path_, ignored);
}

}  // namespace kordu::testing
