// The few file operations of the reference program, each one system call where the
// kernel allows it, so that the reference counts no work that kordu does not need.
#pragma once

#include <functional>
#include <string>

#include "reference_rules.h"

namespace kordu::bench {

// Throws std::system_error naming `what` and errno.
[[noreturn]] void failSystem(const std::string& what);

// Owns one file descriptor; -1 when empty.
class FileDescriptor {
 public:
  FileDescriptor() = default;
  explicit FileDescriptor(int fd) : fd_(fd) {}
  ~FileDescriptor() { reset(); }
  FileDescriptor(FileDescriptor&& other) noexcept : fd_(other.release()) {}
  FileDescriptor& operator=(FileDescriptor&& other) noexcept;
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;

  int get() const { return fd_; }
  explicit operator bool() const { return fd_ >= 0; }
  int release();
  void reset();  // closes the descriptor, if any

 private:
  int fd_ = -1;
};

// Opens a directory for reading its entries and for the *at() calls.
FileDescriptor openDirectory(const std::string& path);

// Calls `visit` for every entry except "." and "..", reading the directory in large
// batches (getdents64 with a 256 KiB buffer) from its start.
void forEachEntry(int directoryFd, const std::function<void(const char* name)>& visit);

// Reads the header with one read (more only when the kernel returns it short),
// zero-filled behind the end of a short file.
MessageHeader readHeader(int fd);

// Reads the whole file: one read of the size that fstat gives.
std::string readAll(int fd);

}  // namespace kordu::bench
