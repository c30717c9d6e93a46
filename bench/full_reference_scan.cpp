#include "full_reference_scan.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <vector>

#include "full_reference_run.h"
#include "reference_rules.h"

extern char** environ;

namespace kordu::bench {
namespace {

constexpr int kMessageFlags = O_NOCTTY | O_NONBLOCK | O_CLOEXEC;
constexpr const char* kListName = "marked.dat";
constexpr const char* kListingName = "msg.txt";
constexpr std::string_view kErrorLine = " Error opening msg";

// The only work between vfork and execve is execve itself. A signal that reaches the
// child before it gives the guard nothing to write: no screen line is collected yet.
pid_t startChild(const char* program, char* const* arguments) {
  pid_t child = ::vfork();
  if (child == 0) {
    ::execve(program, arguments, environ);
    ::_exit(127);
  }
  return child;
}

struct Message {
  FoundFile file;
  std::string name;        // "N.msg", as kordu lists and shows it
  bool readOnly = false;   // known from the open already
  bool modeKnown = false;  // readOnly holds the read-only rule's answer
};

class FullScan {
 public:
  FullScan(std::string interpreter, LockRule lockRule)
      : interpreter_(std::move(interpreter)), run_(lockRule) {}

  void run() {
    runListingCommand();
    run_.lines().printLine(kTitleLine);
    run_.lines().printLine({"Scanning ", run_.messageDirectory(), "  For New Areafix Request...."});
    std::string listing = readAndDeleteListing();
    forEachLine(listing, [&](std::string_view line) { processEntry(line); });
    if (updatedCount_ > 0) {
      run_.lines().printLine({" ", std::to_string(updatedCount_),
                              "  Areafix messages updated and ready to be scanned by Areafix "});
    }
    run_.lines().flush();
  }

 private:
  // The listing comes from the interpreter that kordu starts, with kordu's command
  // text and environment; its exit status is not looked at, as kordu does not.
  void runListingCommand() {
    if (run_.messageDirectory().size() > 52) throw UnsupportedInput("message directory too long");
    const std::string& folder = run_.messageDirectory();
    std::string command = "dir " + folder + "\\*.msg>" + folder + "\\" + kListingName;
    std::string slashC = "/C";
    std::vector<char*> arguments = {interpreter_.data(), slashC.data(), command.data(), nullptr};
    pid_t child = startChild(interpreter_.c_str(), arguments.data());
    if (child < 0) failSystem("vfork");
    int status = 0;
    while (::waitpid(child, &status, 0) < 0) {
      if (errno != EINTR) failSystem("waitpid");
    }
    if (WIFEXITED(status) && WEXITSTATUS(status) == 127) {
      throw UnsupportedInput("the interpreter did not start: " + interpreter_);
    }
  }

  // The scan reads the listing and deletes it; reading it whole first and deleting it
  // then leaves what kordu leaves, since nothing else looks at it in between.
  std::string readAndDeleteListing() {
    FoundFile listing = run_.spellings().open(kListingName, O_RDONLY | kMessageFlags);
    if (!listing.fd) throw UnsupportedInput("no listing written (kordu reports a failure)");
    admitOpening(listing.fd.get(), F_RDLCK, listing.spelling, run_.lockRule());
    std::string data = readAll(listing.fd.get());
    if (::unlinkat(run_.folder(), listing.spelling.c_str(), 0) != 0) {
      failSystem("unlink " + listing.spelling);
    }
    run_.spellings().forget(listing.spelling);
    return data;
  }

  void processEntry(std::string_view line) {
    ListingJudgement judged = judgeListingLine(line);
    if (judged.kind == ListingLine::notAMessage) return;
    if (judged.kind == ListingLine::failure) {  // "%" in the name columns
      run_.lines().printLine(kErrorLine);
      return;
    }
    std::string name = std::string(judged.number) + ".msg";
    // A name listed twice (12.msg and 12.MSG) must not have its request, marked a
    // moment ago, taken for one that an earlier run marked. The listing is sorted by
    // the upper-cased name, so a second listing of a name follows the first.
    if (name == lastMarked_) return;
    checkRequest(name);
  }

  void checkRequest(const std::string& name) {
    Message message = openMessage(name);
    // A message that another program locks is a sharing violation.
    admitOpening(message.file.fd.get(), message.readOnly ? F_RDLCK : F_WRLCK, message.file.spelling,
                 run_.lockRule());
    MessageHeader header = preadHeader(message.file.fd.get());
    if (!isRequest(header)) return;
    run_.lines().printLine(kBlankRow);
    // The addressee's first seven letters upper-cased, which a request makes "AREAFIX".
    run_.lines().printLine(
        {"From : ", std::string_view(header.bytes, kToNameOffset), "   To: AREAFIX"});
    run_.lines().printLine(kBlankRow);
    if (carriesMarker(header)) {
      deleteProcessedRequest(message);
    } else {
      markNewRequest(message, header);
    }
  }

  // Opened for writing unless the read-only rule refuses it: a file without write
  // permission (refused here to anyone but root) or a link (never written through)
  // is opened for reading only, and its write-back then fails.
  Message openMessage(const std::string& name) {
    Message message{run_.spellings().open(name, O_RDWR | O_NOFOLLOW | kMessageFlags), name};
    if (!message.file.fd && (message.file.error == EACCES || message.file.error == ELOOP)) {
      message.file.fd = FileDescriptor(
          ::openat(run_.folder(), message.file.spelling.c_str(), O_RDONLY | kMessageFlags));
      message.readOnly = message.modeKnown = true;
    }
    if (message.file.error == ENOENT) {
      throw UnsupportedInput("listed message " + name + " is gone (kordu creates it empty)");
    }
    if (!message.file.fd) failSystem("open " + name);
    return message;
  }

  // kordu's read-only rule needs the mode (root opens a 0444 file for writing).
  bool isReadOnlyMessage(Message& message) {
    if (!message.modeKnown) {
      struct stat status {};
      if (::fstat(message.file.fd.get(), &status) != 0) failSystem("fstat " + message.name);
      message.readOnly = isReadOnly(status);
      message.modeKnown = true;
    }
    return message.readOnly;
  }

  void deleteProcessedRequest(Message& message) {
    run_.lines().printLine("This message has already been processed !!");
    if (isReadOnlyMessage(message)) {  // the deletion is refused
      run_.lines().printLine(kErrorLine);
      return;
    }
    // Deleted through the folder by the spelling that the open found.
    if (::unlinkat(run_.folder(), message.file.spelling.c_str(), 0) != 0) {
      failSystem("unlink " + message.file.spelling);
    }
    run_.spellings().forget(message.file.spelling);
    message.file.fd.reset();
    run_.lines().printLine({"Killing ", run_.messageDirectory(), "\\", message.name});
  }

  // The marker is written back first; only a request so marked is counted and listed.
  void markNewRequest(Message& message, MessageHeader& header) {
    run_.lines().printLine({"Resetting the recieved bit in ", message.name, " for areafix!!!!"});
    if (isReadOnlyMessage(message)) {  // the write-back is refused
      run_.lines().printLine(kErrorLine);
      return;
    }
    header.bytes[kMarkerOffset] = kProcessedMarker;
    if (::pwrite(message.file.fd.get(), header.bytes, kHeaderLength, 0) !=
        static_cast<ssize_t>(kHeaderLength)) {
      failSystem("write " + message.name);
    }
    lastMarked_ = message.name;
    ++updatedCount_;
    if (!appendToList(message.name)) run_.lines().printLine(kErrorLine);
  }

  // "marked.dat" is opened and closed for each name, as kordu's list rules say. False
  // when the list refuses the name (read-only or no regular file).
  bool appendToList(const std::string& name) {
    FileDescriptor list = openList();
    admitOpening(list.get(), F_WRLCK, listSpelling_, run_.lockRule());  // a sharing violation
    struct stat status {};
    if (::fstat(list.get(), &status) != 0) failSystem("fstat " + listSpelling_);
    if (isReadOnly(status) || !S_ISREG(status.st_mode)) return false;
    // Writing starts at the first 1Ah of the last 128 bytes, else at the end.
    auto size = static_cast<std::size_t>(status.st_size);
    std::array<char, kAppendSearchLength> bytes;
    std::string_view tail(bytes.data(), std::min(size, bytes.size()));
    if (!tail.empty() &&
        ::pread(list.get(), bytes.data(), tail.size(), static_cast<off_t>(size - tail.size())) !=
            static_cast<ssize_t>(tail.size())) {
      failSystem("read " + listSpelling_);
    }
    std::string line = name + "\r\n";
    if (::pwrite(list.get(), line.data(), line.size(),
                 static_cast<off_t>(appendPosition(tail, size))) !=
        static_cast<ssize_t>(line.size())) {
      failSystem("write " + listSpelling_);
    }
    return true;
  }

  // The first time the list is found under any spelling, or created as "marked.dat";
  // afterwards under the spelling found, which only this run can have changed.
  FileDescriptor openList() {
    constexpr int kFlags = O_RDWR | O_NOFOLLOW | kMessageFlags;
    if (!listSpelling_.empty()) {
      FileDescriptor fd(::openat(run_.folder(), listSpelling_.c_str(), kFlags | O_CREAT, 0666));
      if (!fd) failSystem("open " + listSpelling_);
      return fd;
    }
    FoundFile found = run_.spellings().open(kListName, kFlags);
    if (found.fd) {
      listSpelling_ = found.spelling;
      return std::move(found.fd);
    }
    if (found.error != ENOENT) failSystem("open " + found.spelling);
    FileDescriptor created(::openat(run_.folder(), kListName, kFlags | O_CREAT | O_EXCL, 0666));
    if (!created) failSystem(std::string("create ") + kListName);
    listSpelling_ = kListName;
    run_.spellings().add(listSpelling_);
    return created;
  }

  std::string interpreter_;
  FullReferenceRun run_;
  std::string lastMarked_;
  std::string listSpelling_;
  long updatedCount_ = 0;
};

}  // namespace

void fullReferenceScan(const std::string& interpreter, LockRule lockRule) {
  FullScan(interpreter, lockRule).run();
}

}  // namespace kordu::bench
