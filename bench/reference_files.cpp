#include "reference_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>
#include <vector>

namespace kordu::bench {
namespace {

// Layout of the records that getdents64 returns; glibc declares no type for it.
struct LinuxDirent64 {
  ino64_t inode;
  off64_t nextOffset;
  unsigned short recordLength;
  unsigned char type;
  char name[1];  // NUL-terminated, as long as the record allows
};

constexpr std::size_t kDirectoryBatchBytes = 256 * 1024;

}  // namespace

void failSystem(const std::string& what) {
  throw std::system_error(errno, std::generic_category(), what);
}

FileDescriptor& FileDescriptor::operator=(FileDescriptor&& other) noexcept {
  if (this != &other) {
    reset();
    fd_ = other.release();
  }
  return *this;
}

int FileDescriptor::release() {
  int fd = fd_;
  fd_ = -1;
  return fd;
}

void FileDescriptor::reset() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

FileDescriptor openDirectory(const std::string& path) {
  FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!fd) failSystem("open " + path);
  return fd;
}

void forEachEntry(int directoryFd, const std::function<void(const char* name)>& visit) {
  std::vector<char> batch(kDirectoryBatchBytes);
  for (;;) {
    long got = ::syscall(SYS_getdents64, directoryFd, batch.data(), batch.size());
    if (got < 0) failSystem("getdents64");
    if (got == 0) return;
    for (long at = 0; at < got;) {
      const auto* entry = reinterpret_cast<const LinuxDirent64*>(batch.data() + at);
      // The step comes before the skip below; otherwise "." would be looked at forever. Records
      // differ in length, so only recordLength leads to the next one.
      at += entry->recordLength;
      if (std::strcmp(entry->name, ".") == 0 || std::strcmp(entry->name, "..") == 0) continue;
      visit(entry->name);
    }
  }
}

std::string readAll(int fd) {
  struct stat status {};
  if (::fstat(fd, &status) != 0) failSystem("fstat");
  std::string data(static_cast<std::size_t>(status.st_size), '\0');
  std::size_t have = 0;
  // A read may give less than asked, so this goes on up to the size from fstat. A file that shrank
  // meanwhile ends the loop with 0, and the string is cut to what arrived.
  while (have < data.size()) {
    ssize_t got = ::read(fd, data.data() + have, data.size() - have);
    if (got < 0) failSystem("read");
    if (got == 0) break;
    have += static_cast<std::size_t>(got);
  }
  data.resize(have);
  return data;
}

// A regular file gives fewer bytes than asked only at its end.
MessageHeader preadHeader(int fd) {
  MessageHeader header;
  if (::pread(fd, header.bytes, kHeaderLength, 0) < 0) failSystem("read header");
  return header;
}

void requireUnlocked(int fd, short lockType, const std::string& name) {
  // Start and length stay zero, which covers the whole file. F_GETLK takes no lock: it fills the
  // struct with a conflicting lock, or sets l_type to F_UNLCK when there is none.
  struct flock lock {};
  lock.l_type = lockType;
  lock.l_whence = SEEK_SET;
  if (::fcntl(fd, F_GETLK, &lock) != 0) failSystem("lock test " + name);
  if (lock.l_type != F_UNLCK)
    throw UnsupportedInput("a lock that another program holds on " + name);
}

void admitOpening(int fd, short lockType, const std::string& name, LockRule rule) {
  if (rule == LockRule::tested) {
    requireUnlocked(fd, lockType, name);
    return;
  }
  struct flock lock {};
  lock.l_type = lockType;
  lock.l_whence = SEEK_SET;
  if (::fcntl(fd, F_OFD_SETLK, &lock) == 0) return;
  if (errno == EAGAIN || errno == EACCES)
    throw UnsupportedInput("a lock that another program holds on " + name);
  failSystem("lock " + name);
}

bool isReadOnly(const struct stat& status) {
  return (status.st_mode & 0222) == 0;
}

}  // namespace kordu::bench
