// Helpers for the tests of the host layer and the channels: a temporary
// folder that is also the working directory, DOS names for host paths, a
// host layer with injected faults, and open descriptor counts.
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
#include "runtime/run/failure_trap.h"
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

// A fresh temporary folder as the working directory, no channel open, and
// the host layer's memory of folders forgotten; all put back afterwards.
class RuntimeTest : public TempDirTest {
 protected:
  void SetUp() override {
    previous_ = std::filesystem::current_path();
    std::filesystem::current_path(dir.path());
    runtime::resetChannels();
    runtime::resetTrap();
    runtime::hostFiles().forgetResolvedNames();
  }
  void TearDown() override {
    runtime::resetChannels();
    runtime::setHostFiles(nullptr);
    runtime::hostFiles().forgetResolvedNames();
    std::filesystem::current_path(previous_);
  }

  std::string dosPath(const std::string& name) const { return dosName(dir / name); }

 private:
  std::filesystem::path previous_;
};

// The POSIX host layer with one operation made to fail, for the faults that a
// test cannot make on a real disk.
class FaultyHostFiles : public runtime::HostFiles {
 public:
  enum class Operation { none, open, create, read, write, seek, size, close, findMatches, remove };

  Operation failing = Operation::none;
  runtime::DosError error = runtime::DosError::generalFailure;
  std::optional<std::size_t> writeCapacity;  // bytes a write takes before the disk is full

  runtime::HostOpen open(const runtime::DosPath& path, runtime::Access access) override {
    if (failing == Operation::open) return {error, -1};
    return real_.open(path, access);
  }
  runtime::DosError create(const runtime::DosPath& path) override {
    return failing == Operation::create ? error : real_.create(path);
  }
  runtime::HostTransfer read(int handle, std::span<char> into) override {
    if (failing == Operation::read) return {error, 0};
    return real_.read(handle, into);
  }
  runtime::HostTransfer write(int handle, std::span<const char> bytes) override {
    if (failing == Operation::write) return {error, 0};
    if (writeCapacity && bytes.size() > *writeCapacity) {
      runtime::HostTransfer part = real_.write(handle, bytes.first(*writeCapacity));
      *writeCapacity = 0;
      return part;
    }
    if (writeCapacity) *writeCapacity -= bytes.size();
    return real_.write(handle, bytes);
  }
  runtime::DosError seek(int handle, std::uint64_t offset) override {
    return failing == Operation::seek ? error : real_.seek(handle, offset);
  }
  runtime::HostSize size(int handle) override {
    if (failing == Operation::size) return {error, 0};
    return real_.size(handle);
  }
  runtime::DosError truncate(int handle, std::uint64_t size) override {
    return real_.truncate(handle, size);
  }
  runtime::DosError close(int handle) override {
    runtime::DosError closed = real_.close(handle);
    return failing == Operation::close ? error : closed;
  }
  runtime::DirectoryMatches findMatches(const runtime::DosPath& pattern,
                                        runtime::MatchKind kind) override {
    if (failing == Operation::findMatches) return {error, {}};
    return real_.findMatches(pattern, kind);
  }
  runtime::DosError remove(const runtime::DosPath& pattern,
                           const runtime::DirectoryEntry& entry) override {
    return failing == Operation::remove ? error : real_.remove(pattern, entry);
  }
  runtime::DosError removeOpened(const runtime::DosPath& path, int handle) override {
    return failing == Operation::remove ? error : real_.removeOpened(path, handle);
  }
  runtime::HostPath resolve(const runtime::DosPath& path) override { return real_.resolve(path); }

 private:
  runtime::PosixHostFiles real_;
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
