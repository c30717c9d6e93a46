/*
 * Scans a message folder in two phases: first the whole directory is read into a sorted listing,
 * then each listed message is opened, judged by its header and left alone, marked or deleted.
 * Because the listing is complete before the first change, files created or deleted by the scan
 * cannot disturb the directory read. Newly marked messages pass their names to one list writer,
 * which tracks the end of the list in memory. A host failure throws and ends the scan where it
 * stands, with earlier changes kept.
 */
#include "reference_scan.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#include "reference_files.h"
#include "reference_rules.h"

namespace kordu::bench {
namespace {

constexpr const char* kListName = "marked.dat";
constexpr const char* kListingName = "msg.txt";

// A message of the listing; names of messages are at most 12 characters.
struct ListedMessage {
  // Zero-filled and longer than the longest message name, so that the strncpy in noteEntry, which
  // copies at most 15 bytes, leaves a closing NUL.
  std::array<char, 16> name{};
  bool writable = false;
};

struct DirectoryListing {
  std::vector<ListedMessage> messages;
  std::vector<std::string> listSpellings;     // entries named "marked.dat" in any case
  std::vector<std::string> listingSpellings;  // entries named "msg.txt" in any case
  bool listWritable = true;
};

bool isWritable(const struct stat& status) {
  return (status.st_mode & 0222) != 0;
}

void noteEntry(int directoryFd, const char* name, DirectoryListing& listing) {
  struct stat status {};
  // Flags of 0 follow symbolic links, so type and permission bits are those of the target, and a
  // link that leads nowhere ends the scan with an exception.
  if (::fstatat(directoryFd, name, &status, 0) != 0) failSystem(std::string("stat ") + name);
  std::string upper = upperCased(name);
  if (upper == "MARKED.DAT") {
    listing.listSpellings.emplace_back(name);
    listing.listWritable = isWritable(status);
  }
  if (upper == "MSG.TXT") listing.listingSpellings.emplace_back(name);
  if (!S_ISREG(status.st_mode) || !isMessageFileName(name)) return;
  ListedMessage message;
  std::strncpy(message.name.data(), name, message.name.size() - 1);
  message.writable = isWritable(status);
  listing.messages.push_back(message);
}

DirectoryListing listDirectory(int directoryFd) {
  DirectoryListing listing;
  forEachEntry(directoryFd, [&](const char* name) { noteEntry(directoryFd, name, listing); });
  // The kernel gives entries in no useful order. This order also decides the order of names in the
  // list; it goes by bytes, not by number, so "10.msg" comes before "2.msg".
  std::sort(listing.messages.begin(), listing.messages.end(),
            [](const ListedMessage& a, const ListedMessage& b) {
              return listsBefore(a.name.data(), b.name.data());
            });
  return listing;
}

// "marked.dat", opened on the first name and kept open. The file's last bytes are
// kept beside it so that each name goes where kordu's append puts it (over a 1Ah
// near the end) without reading the file again.
class ProcessedListWriter {
 public:
  ProcessedListWriter(int directoryFd, std::string name, bool writable)
      : directoryFd_(directoryFd), name_(std::move(name)), writable_(writable) {}

  // A list that may not be written takes no names, as kordu's append fails on it.
  void append(const char* messageName) {
    if (!writable_) return;
    if (!fd_) open();
    std::string line = std::string(messageName) + "\r\n";
    if (::pwrite(fd_.get(), line.data(), line.size(), static_cast<off_t>(position_)) !=
        static_cast<ssize_t>(line.size())) {
      failSystem("write " + name_);
    }
    remember(line);
  }

 private:
  void open() {
    // Reached only with a first name to write, so a scan without new requests creates no list.
    // Reading is needed too, for the tail.
    fd_ = FileDescriptor(::openat(directoryFd_, name_.c_str(), O_RDWR | O_CREAT, 0666));
    if (!fd_) failSystem("open " + name_);
    struct stat status {};
    if (::fstat(fd_.get(), &status) != 0) failSystem("fstat " + name_);
    size_ = static_cast<std::size_t>(status.st_size);
    tail_.resize(std::min(size_, kAppendSearchLength));
    if (!tail_.empty() &&
        ::pread(fd_.get(), tail_.data(), tail_.size(), static_cast<off_t>(size_ - tail_.size())) !=
            static_cast<ssize_t>(tail_.size())) {
      failSystem("read " + name_);
    }
    position_ = appendPosition(tail_, size_);
  }

  void remember(const std::string& line) {
    // Keeps tail_ equal to the file's last bytes, at most 128, without a read. Take size 300 and a
    // 1Ah at 299: tailStart is 172 and offset 127, so the 8 bytes of "12.msg" with CR LF stretch
    // the tail to 135. The size becomes 307, the tail is cut back to 128 bytes, and the next name
    // goes to 307. A line that ends before the old end of the file leaves the size as it was.
    std::size_t tailStart = size_ - tail_.size();
    std::size_t offset = position_ - tailStart;
    tail_.resize(std::max(tail_.size(), offset + line.size()));
    tail_.replace(offset, line.size(), line);
    size_ = tailStart + tail_.size();
    if (tail_.size() > kAppendSearchLength) tail_.erase(0, tail_.size() - kAppendSearchLength);
    position_ = appendPosition(tail_, size_);
  }

  int directoryFd_;
  std::string name_;
  bool writable_;
  FileDescriptor fd_;
  std::size_t size_ = 0;
  std::size_t position_ = 0;
  std::string tail_;
};

// The scan lists a message under its number and ".msg" in lower case, whatever the
// spelling on disk.
std::string listedName(const char* name) {
  // The dot is there because only names that passed isMessageFileName get this far; "12.MSG"
  // becomes "12.msg".
  std::string listed(name);
  listed.replace(listed.find('.'), std::string::npos, ".msg");
  return listed;
}

void checkMessage(int directoryFd, const ListedMessage& message, ProcessedListWriter& list) {
  const char* name = message.name.data();
  FileDescriptor fd(::openat(directoryFd, name, message.writable ? O_RDWR : O_RDONLY));
  if (!fd) failSystem(std::string("open ") + name);
  MessageHeader header = preadHeader(fd.get());
  // A read-only message is opened and read like the others but goes no further, whatever its
  // header says.
  if (!isRequest(header) || !message.writable) return;
  if (carriesMarker(header)) {
    fd.reset();
    if (::unlinkat(directoryFd, name, 0) != 0) failSystem(std::string("unlink ") + name);
    return;
  }
  // The next scan will find this marker and delete the message. All 187 bytes are written back, so
  // a shorter file grows to that length with zeros. The message is marked even when the list is
  // read-only and append drops its name.
  header.bytes[kMarkerOffset] = kProcessedMarker;
  if (::pwrite(fd.get(), header.bytes, kHeaderLength, 0) != static_cast<ssize_t>(kHeaderLength)) {
    failSystem(std::string("write ") + name);
  }
  list.append(listedName(name).c_str());
}

}  // namespace

void referenceScan(const std::string& messageDirectory) {
  FileDescriptor directory = openDirectory(messageDirectory);
  DirectoryListing listing = listDirectory(directory.get());
  std::string listName = chooseSpelling(kListName, listing.listSpellings);
  // The writer borrows the directory's descriptor, so `directory` must outlive it; being declared
  // first, it is destroyed last. Without an existing list the lower-case name is used for the new
  // one.
  ProcessedListWriter list(directory.get(), listName.empty() ? kListName : listName,
                           listing.listWritable);
  for (const ListedMessage& message : listing.messages)
    checkMessage(directory.get(), message, list);
  std::string staleListing = chooseSpelling(kListingName, listing.listingSpellings);
  if (!staleListing.empty() && ::unlinkat(directory.get(), staleListing.c_str(), 0) != 0) {
    failSystem("unlink " + staleListing);
  }
}

}  // namespace kordu::bench
