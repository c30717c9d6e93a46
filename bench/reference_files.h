// The few file operations of the reference program, each one system call where the
// kernel allows it, so that the reference counts no work that kordu does not need.
#pragma once

#include <sys/stat.h>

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

// Reads the whole file: one read of the size that fstat gives.
std::string readAll(int fd);

// The header with one pread at offset 0, zero-filled behind the end of a short file.
// The file must be a regular one, which gives fewer bytes than asked only at its end.
MessageHeader preadHeader(int fd);

// kordu's lock question on an opened file, one fcntl(F_GETLK) for a lock of
// `lockType` (F_RDLCK to read, F_WRLCK to write or delete). A lock that another
// program holds is not modelled: UnsupportedInput naming `name`.
void requireUnlocked(int fd, short lockType, const std::string& name);

// How an opening meets other programs' locks. `tested`: kordu's lock question
// alone (requireUnlocked). `held`: the lock that kordu's host layer takes on a file
// it opens and holds until the close (an open-file-description lock over the whole
// file), which shows the opening to other programs as DOS's compatibility sharing
// mode does; a conflict is a sharing violation there too.
enum class LockRule { tested, held };

// One opening's lock under `rule`: requireUnlocked(), or the lock taken with one
// fcntl(F_OFD_SETLK) and kept until `fd` is closed.
void admitOpening(int fd, short lockType, const std::string& name, LockRule rule);

// kordu's read-only rule: no write permission bit at all, also for root.
bool isReadOnly(const struct stat& status);

}  // namespace kordu::bench
