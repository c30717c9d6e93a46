#include "full_reference_cleanup.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "full_reference_run.h"
#include "reference_rules.h"

namespace kordu::bench {
namespace {

constexpr int kReadFlags = O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC;
constexpr const char* kListName = "marked.dat";
constexpr std::string_view kBanner =
    "              ********* Cleaning Processed Areafix Messages *********        ";

enum class Outcome { killed, passedOver, failed };

bool isNameByte(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
         c == '-';
}

// A plain 8.3 name: 1 to 8 name bytes, optionally a dot and 1 to 3 more.
bool isPlainShortName(std::string_view name) {
  std::size_t dot = name.find('.');
  std::string_view base = name.substr(0, dot);
  std::string_view extension = dot == std::string_view::npos ? "" : name.substr(dot + 1);
  bool plain = !base.empty() && base.size() <= 8 && extension.size() <= 3 &&
               std::all_of(base.begin(), base.end(), isNameByte) &&
               std::all_of(extension.begin(), extension.end(), isNameByte);
  return plain && (dot == std::string_view::npos || !extension.empty());
}

class FullCleanup {
 public:
  void run() {
    run_.lines().printLine(kTitleLine);
    run_.lines().printLine(kBanner);
    FoundFile list = run_.spellings().open(kListName, kReadFlags);
    if (!list.fd && list.error == ENOENT) return;  // kordu ends at once, nothing changed
    if (!list.fd) failSystem("open " + list.spelling);
    requireUnlocked(list.fd.get(), F_RDLCK, list.spelling);  // a sharing violation
    listSpelling_ = list.spelling;
    std::string data = readAll(list.fd.get());
    bool failed = false;
    forEachLine(data, [&](std::string_view line) {
      if (!failed) failed = killListed(line) == Outcome::failed;
    });
    if (failed) {
      takeFailurePath();
      return;
    }
    run_.lines().printLine(
        {"Killed  ", std::to_string(killedCount_), " Processed Areafix Messages"});
    deleteList(listSpelling_);
  }

 private:
  Outcome killListed(std::string_view line) {
    run_.lines().printLine({"Killing ", run_.messageDirectory(), "\\", line});
    Outcome outcome = deleteListed(line);
    if (outcome == Outcome::killed) {
      ++killedCount_;
      run_.lines().printLine({"Killed ", run_.messageDirectory(), "\\", line});
    }
    lastLine_ = line;
    return outcome;
  }

  Outcome deleteListed(std::string_view line) {
    // A line that would reach out of the message folder is refused (64).
    if (line.find_first_of("\\/:") != std::string_view::npos) return Outcome::failed;
    if (!isPlainShortName(line)) {
      throw UnsupportedInput("list line not modelled by the full reference: \"" +
                             std::string(line) + "\"");
    }
    if (upperCased(line) == "MARKED.DAT") {
      throw UnsupportedInput("a list line that names the list itself");
    }
    FoundFile message = run_.spellings().open(line, kReadFlags);
    if (!message.fd && message.error == ENOENT) return Outcome::passedOver;  // gone
    if (!message.fd) failSystem("open " + message.spelling);
    // Reading the header and deleting both meet a lock that another program holds.
    requireUnlocked(message.fd.get(), F_WRLCK, message.spelling);
    MessageHeader header = preadHeader(message.fd.get());
    // Renumbered by a packer since the scan: now another message, left alone.
    if (!isRequest(header) || !carriesMarker(header)) return Outcome::passedOver;
    struct stat status {};
    if (::fstat(message.fd.get(), &status) != 0) failSystem("fstat " + message.spelling);
    if (!S_ISREG(status.st_mode))
      throw UnsupportedInput("listed name is no file: " + message.spelling);
    if (isReadOnly(status)) return Outcome::failed;  // the deletion is refused (75)
    if (::unlinkat(run_.folder(), message.spelling.c_str(), 0) != 0) {
      failSystem("unlink " + message.spelling);
    }
    run_.spellings().forget(message.spelling);
    return Outcome::killed;
  }

  // kordu's failure path deletes the list by the name "MARKED.DAT", which its lookup
  // may find under another spelling than the one that was read.
  void takeFailurePath() {
    run_.lines().printLine({"ERROR DELETING MESSAGES ==> ", lastLine_, " MAY NOT EXIST !!"});
    run_.lines().printLine("REBUILDING DATA FILE....... PLEASE RUN KORDU KILL AGAIN");
    FoundFile list = run_.spellings().open("MARKED.DAT", kReadFlags);
    if (!list.fd) failSystem("open MARKED.DAT");
    deleteList(list.spelling);
  }

  void deleteList(const std::string& spelling) {
    if (::unlinkat(run_.folder(), spelling.c_str(), 0) != 0) failSystem("unlink " + spelling);
  }

  FullReferenceRun run_;
  std::string listSpelling_;
  std::string lastLine_;
  long killedCount_ = 0;
};

}  // namespace

void fullReferenceCleanup() {
  FullCleanup().run();
}

}  // namespace kordu::bench
