/*
 * Reads the first line of kordu.cfg, turns it into a host path and opens that folder, so that a
 * run object exists only once the steps have succeeded. Each step feeds the next: the line gives
 * the path, the path the folder descriptor, and the descriptor the name lookup.
 */
#include "full_reference_run.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>

#include "reference_rules.h"

namespace kordu::bench {
namespace {

constexpr std::size_t kConfigurationReadBytes = 4096;

bool isPlainComponentByte(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
         c == '_' || c == '-';
}

// Both modes begin with the configuration: its first line is the message directory.
// The read goes on only while the first line has not ended.
std::string readMessageDirectory(LockRule lockRule) {
  FileDescriptor fd(::open("kordu.cfg", O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC));
  if (!fd) throw UnsupportedInput("no readable kordu.cfg (kordu reports a failure)");
  // A configuration that another program locks is a sharing violation for kordu.
  admitOpening(fd.get(), F_RDLCK, "kordu.cfg", lockRule);
  std::string data;
  for (;;) {
    std::size_t have = data.size();
    data.resize(have + kConfigurationReadBytes);
    ssize_t got = ::read(fd.get(), data.data() + have, kConfigurationReadBytes);
    if (got < 0) failSystem("read kordu.cfg");
    data.resize(have + static_cast<std::size_t>(got));
    // Searching from `have` is enough, since an earlier block with either byte would have ended
    // the loop.
    if (got == 0 || data.find_first_of("\r\x1A", have) != std::string::npos) break;
  }
  bool found = false;
  std::string line;
  forEachLine(data, [&](std::string_view text) {
    // Later lines are visited but ignored; the flag, not the text, marks the first, so an empty
    // first line still counts.
    if (!found) line = text;
    found = true;
  });
  if (!found) throw UnsupportedInput("kordu.cfg holds no line (kordu reports a failure)");
  return line;
}

}  // namespace

// Members initialize in declaration order, so `lines_`, absent here, is built after the
// configuration is read and before the folder opens. `spellings_` borrows the descriptor and must
// stay declared after `folder_`.
FullReferenceRun::FullReferenceRun(LockRule lockRule)
    : lockRule_(lockRule),
      messageDirectory_(readMessageDirectory(lockRule)),
      folder_(openDirectory(hostFolderOf(messageDirectory_))),
      spellings_(folder_.get()) {}

std::string hostFolderOf(std::string_view messageDirectory) {
  std::string_view rest = messageDirectory;
  if (rest.size() >= 2 && (rest[0] == 'C' || rest[0] == 'c') && rest[1] == ':')
    rest.remove_prefix(2);
  if (rest.size() < 2 || rest[0] != '\\') {
    throw UnsupportedInput("message directory not modelled: \"" + std::string(messageDirectory) +
                           "\"");
  }
  std::string host;
  std::size_t at = 0;
  while (at < rest.size()) {
    // `at` stays on a backslash. For "\fido\netmail" `end` is 5, then 13, giving "fido" and
    // "netmail"; a trailing backslash leaves an empty component, which is refused.
    std::size_t end = std::min(rest.find('\\', at + 1), rest.size());
    std::string_view component = rest.substr(at + 1, end - at - 1);
    if (component.empty() || component == "." || component == ".." ||
        !std::all_of(component.begin(), component.end(), isPlainComponentByte)) {
      throw UnsupportedInput("message directory not modelled: \"" + std::string(messageDirectory) +
                             "\"");
    }
    host += '/';
    host += component;
    at = end;
  }
  return host;
}

}  // namespace kordu::bench
