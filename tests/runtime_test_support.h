// Helpers for the tests of the host layer and the channels: a temporary
// folder that is also the working directory, DOS names for host paths, and
// open descriptor counts.
#pragma once

#include <dirent.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "runtime/base/failure.h"
#include "runtime/channels/channels.h"
#include "runtime/host/host_files.h"
#include "runtime/host/posix_host_files.h"
#include "support/temp_dir.h"

namespace kordu::testing {

// "C:\tmp\kordu-test-x\name" for the host path "/tmp/kordu-test-x/name".
inline std::string dosName(const std::filesystem::path& hostPath) {
  std::string name = "C:" + hostPath.string();
  for (char& c : name) {
    if (c == '/') c = '\\';
  }
  return name;
}

// The code that `work` raises, none when it raises nothing.
inline runtime::FailureCode failureOf(const std::function<void()>& work) {
  try {
    work();
  } catch (const runtime::Failure& failure) {
    return failure.code();
  }
  return runtime::FailureCode::none;
}

inline int openDescriptorCount() {
  int count = 0;
  DIR* folder = ::opendir("/proc/self/fd");
  if (folder == nullptr) return -1;
  while (const dirent* entry = ::readdir(folder)) {
    if (entry->d_name[0] != '.') ++count;
  }
  ::closedir(folder);
  return count;
}

// A fresh temporary folder as the working directory, with the POSIX host
// layer, the DOS name rules and a channel table made for it, as a run makes
// them; all put back afterwards.
class RuntimeTest : public TempDirTest {
 protected:
  void SetUp() override {
    previous_ = std::filesystem::current_path();
    std::filesystem::current_path(dir.path());
    names_.emplace(host.currentDirectory());
    channels_.emplace(host, *names_);
  }
  void TearDown() override {
    channels_.reset();
    std::filesystem::current_path(previous_);
  }

  std::string dosPath(const std::string& name) const { return dosName(dir / name); }
  runtime::DosNames& names() { return *names_; }
  runtime::Channels& channels() { return *channels_; }

  runtime::PosixHostFiles host;

 private:
  std::filesystem::path previous_;
  std::optional<runtime::DosNames> names_;
  std::optional<runtime::Channels> channels_;
};

}  // namespace kordu::testing

#include <sys/mount.h>

namespace kordu::testing {

// A small tmpfs mounted inside the test folder, for a disk that fills up.
// Mounting needs root; available() tells whether it worked.
class SmallDisk {
 public:
  SmallDisk(const std::filesystem::path& where, const std::string& options) : path_(where) {
    std::filesystem::create_directories(path_);
    mounted_ = ::mount("tmpfs", path_.c_str(), "tmpfs", 0, options.c_str()) == 0;
  }
  ~SmallDisk() {
    if (mounted_) ::umount2(path_.c_str(), MNT_DETACH);
  }
  SmallDisk(const SmallDisk&) = delete;
  SmallDisk& operator=(const SmallDisk&) = delete;

  bool available() const { return mounted_; }
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
  bool mounted_ = false;
};

}  // namespace kordu::testing
