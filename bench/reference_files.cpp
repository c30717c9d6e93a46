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
      at += entry->recordLength;
      if (std::strcmp(entry->name, ".") == 0 || std::strcmp(entry->name, "..") == 0) continue;
      visit(entry->name);
    }
  }
}

MessageHeader readHeader(int fd) {
  MessageHeader header;
  std::size_t have = 0;
  while (have < kHeaderLength) {
    ssize_t got = ::read(fd, header.bytes + have, kHeaderLength - have);
    if (got < 0) failSystem("read header");
    if (got == 0) break;
    have += static_cast<std::size_t>(got);
  }
  return header;
}

std::string readAll(int fd) {
  struct stat status {};
  if (::fstat(fd, &status) != 0) failSystem("fstat");
  std::string data(static_cast<std::size_t>(status.st_size), '\0');
  std::size_t have = 0;
  while (have < data.size()) {
    ssize_t got = ::read(fd, data.data() + have, data.size() - have);
    if (got < 0) failSystem("read");
    if (got == 0) break;
    have += static_cast<std::size_t>(got);
  }
  data.resize(have);
  return data;
}

}  // namespace kordu::bench
