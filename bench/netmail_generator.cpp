/*
 * Builds a folder of numbered message files, some extra files with awkward names, and a
 * "marked.dat" that lists the marked requests. One hash of the message number decides its kind,
 * file name and mode, and a second one fills header and text, so no clock or random state is
 * involved and message 7 is the same in a folder of 10 or 10000. The list is written last because
 * the loop over the messages collects its names.
 */
#include "netmail_generator.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

#include "reference_files.h"
#include "reference_rules.h"

namespace kordu::bench {
namespace {

// Only markedRequest goes into the list and gets kProcessedMarker as its attribute; empty gives a
// file of zero bytes.
enum class Kind { netmail, newRequest, markedRequest, lookalike, empty };

struct MessagePlan {
  Kind kind = Kind::netmail;
  bool readOnly = false;
  bool shortFile = false;  // a request cut off inside its header
  std::string fileName;
};

constexpr std::array kPeople = {"Sysop Tester", "Jan Kowalski", "Maria Lindqvist",
                                "Ole Hansen",   "Ruth Abebe",   "Pieter de Wit"};
constexpr std::array kRequestAddressees = {"AREAFIX", "Areafix", "areafix", "AreaFix Robot"};
constexpr std::array kLookalikes = {" AREAFIX", "AREAFI", "XAREAFIX", "AREA FIX"};
// Each value counts as a new request in the summary, also 03h and 06h, which have the 02h bit set
// beside another one.
constexpr std::array kNewAttributes = {0x00, 0x01, 0x04, 0x06, 0x80, 0x84, 0x03};
constexpr std::array kWords = {"the", "echo", "link", "please", "add",    "remove", "node",
                               "net", "zone", "mail", "today",  "points", "uplink", "areas"};

// A stateless 64-bit mix, so that message k looks the same whatever else is made.
std::uint64_t mix(std::uint64_t value) {
  // Keeps an input of 0 from coming out as 0, which the shifts and multiplications alone would do;
  // the arithmetic is unsigned, so overflow simply wraps.
  value += 0x9E3779B97F4A7C15ull;
  value = (value ^ (value >> 30)) * 0xBF58476D1CE4E5B9ull;
  value = (value ^ (value >> 27)) * 0x94D049BB133111EBull;
  return value ^ (value >> 31);
}

// The remainder keeps any 64-bit choice inside the table, which must not be empty.
template <typename Table>
auto pick(const Table& table, std::uint64_t choice) {
  return table[choice % table.size()];
}

// Out of 1000 slots, 0-99 are new requests (10 %), 100-119 marked ones (2 %), 120-129 lookalikes
// (1 %), 130-131 empty files (0.2 %) and the rest plain netmail. The limits are cumulative, so the
// order of the tests matters.
Kind kindFor(std::uint64_t hash) {
  std::uint64_t slot = hash % 1000;
  if (slot < 100) return Kind::newRequest;
  if (slot < 120) return Kind::markedRequest;
  if (slot < 130) return Kind::lookalike;
  if (slot < 132) return Kind::empty;
  return Kind::netmail;
}

// About 5 % of the names end in ".MSG" and one in 1000 in ".Msg". The choice uses the hash from
// bit 32 up, whereas the kind comes from the whole hash modulo 1000.
std::string spelledName(int number, std::uint64_t hash) {
  std::string base = std::to_string(number);
  std::uint64_t spelling = (hash >> 32) % 1000;
  if (spelling < 50) return base + ".MSG";
  if (spelling == 50) return base + ".Msg";
  return base + ".msg";
}

MessagePlan planMessage(int number) {
  std::uint64_t hash = mix(static_cast<std::uint64_t>(number));
  MessagePlan plan;
  plan.kind = kindFor(hash);
  plan.fileName = spelledName(number, hash);
  // A read-only request that is already marked would stop every clean-up; real
  // directories hold read-only files only among the others.
  plan.readOnly = (hash >> 20) % 1000 == 7 && plan.kind != Kind::markedRequest;
  // One new request in 50 is cut short; messageBytes does the cutting.
  plan.shortFile = plan.kind == Kind::newRequest && (hash >> 44) % 50 == 0;
  return plan;
}

// Replaces as many bytes as it writes, so the record keeps its length and later offsets stay
// valid. A shorter text leaves the rest of the field as it was, and one that fills the width gets
// no NUL.
void putField(std::string& bytes, std::size_t offset, std::size_t width, std::string_view text) {
  bytes.replace(offset, std::min(width, text.size()), text.substr(0, width));
}

std::string addresseeFor(Kind kind, std::uint64_t hash) {
  switch (kind) {
    case Kind::newRequest:
    case Kind::markedRequest:
      return pick(kRequestAddressees, hash >> 8);
    case Kind::lookalike:
      return pick(kLookalikes, hash >> 8);
    default:
      return pick(kPeople, hash >> 8);
  }
}

char attributeFor(Kind kind, std::uint64_t hash) {
  if (kind == Kind::markedRequest) return kProcessedMarker;
  if (kind == Kind::newRequest) return static_cast<char>(pick(kNewAttributes, hash >> 12));
  return static_cast<char>((hash >> 12) & 0xFF);  // 02h among them: no request, so left alone
}

// Gives 20 to 219 words with a CR instead of a space after every twelfth. Each word comes from a
// fresh mix of hash plus its index, so neighbouring words are unrelated.
std::string messageText(int number, std::uint64_t hash) {
  std::string text = "\x01MSGID: 2:5020/" + std::to_string(number % 9000) + " " +
                     std::to_string(hash & 0xFFFFFFF) + "\r";
  int words = 20 + static_cast<int>((hash >> 16) % 200);
  for (int word = 0; word < words; ++word) {
    text += pick(kWords, mix(hash + static_cast<std::uint64_t>(word)));
    text += (word % 12 == 11) ? '\r' : ' ';
  }
  return text + "\r--- \r * Origin: bench (2:5020/1)\r";
}

// The seed 7 * number + 1 differs from the one planMessage uses, so the contents do not follow the
// bits that chose kind and name.
std::string messageBytes(int number, const MessagePlan& plan) {
  if (plan.kind == Kind::empty) return {};
  std::uint64_t hash = mix(static_cast<std::uint64_t>(number) * 7 + 1);
  std::string bytes(190, '\0');
  putField(bytes, 0, 36, pick(kPeople, hash));
  putField(bytes, 36, 36, addresseeFor(plan.kind, hash));
  putField(bytes, 72, 72, plan.kind == Kind::netmail ? "Re: links" : "password");
  putField(bytes, 144, 20, "22 Dec 26  15:30:00");
  // Only the low byte is kept: message 300 gets 44.
  bytes[166] = static_cast<char>(number & 0xFF);  // destNode
  bytes[168] = 2;                                 // origNode
  bytes[172] = 5;                                 // origNet
  bytes[174] = 5;                                 // destNet
  bytes[kMarkerOffset] = attributeFor(plan.kind, hash);
  bytes[187] = 0x01;  // the Attribute word's high byte, which a scan keeps
  // The first 100 bytes hold both name fields (0-71) and 28 bytes of the subject; the date and all
  // later fields, the attribute included, are missing.
  if (plan.shortFile) return bytes.substr(0, 100);
  return bytes + messageText(number, hash) + '\0';
}

// O_EXCL makes a name that is already there an error instead of overwriting it. An empty message
// passes the length check, as 0 bytes written equal 0 asked for.
void writeFile(int directoryFd, const std::string& name, const std::string& bytes, bool readOnly) {
  FileDescriptor fd(::openat(directoryFd, name.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644));
  if (!fd) failSystem("create " + name);
  if (::write(fd.get(), bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) {
    failSystem("write " + name);
  }
  // Set on the open file after writing, since the umask can trim the mode given to openat but does
  // not affect fchmod.
  if (::fchmod(fd.get(), readOnly ? 0444 : 0644) != 0) failSystem("chmod " + name);
}

// Every file made from this has the contents of message 1, with only the addressee and attribute
// differing.
std::string request(const char* to, char attribute) {
  MessagePlan plan{Kind::newRequest, false, false, ""};
  std::string bytes = messageBytes(1, plan);
  // The 36 NULs overwrite the whole field; without them the tail of a longer addressee from
  // messageBytes could remain behind "AREAFIX".
  putField(bytes, 36, 36, std::string(to) + std::string(36, '\0'));
  bytes[kMarkerOffset] = attribute;
  return bytes;
}

// Files that a scan must pass over, or (the last) take although it is no 1..N number.
int writeOtherFiles(int directoryFd) {
  writeFile(directoryFd, "msg.txt", "File not found\r\n", false);
  writeFile(directoryFd, "readme.txt", "Netmail of the benchmark.\r\n", false);
  // This file and the next four hold a complete unmarked request, so nothing but the name can make
  // a scan pass over them.
  writeFile(directoryFd, "0123.msg", request("AREAFIX", 0), false);
  writeFile(directoryFd, "12a.msg", request("AREAFIX", 0), false);
  writeFile(directoryFd, "7%.msg", request("AREAFIX", 0), false);
  writeFile(directoryFd, "areafix.msg", request("AREAFIX", 0), false);
  writeFile(directoryFd, "longname00001.msg", request("AREAFIX", 0), false);
  writeFile(directoryFd, "99999999.msg", request("AREAFIX", 4), false);
  // Must equal the number of writeFile calls above, as the summary relies on it.
  return 8;
}

// Sorting is needed because the names arrive in numeric order, which is not the order of
// listsBefore. With no names the result is just the end mark.
std::string listOf(std::vector<std::string> names) {
  std::sort(names.begin(), names.end(),
            [](const std::string& a, const std::string& b) { return listsBefore(a, b); });
  std::string list;
  for (const std::string& name : names)
    list += name + "\r\n";
  return list + kEndOfData;
}

}  // namespace

// With a count of 0 the folder still gets the extra files and a list holding only the end mark,
// and newRequests is 1.
InboxSummary generateInbox(const std::string& messageDirectory, int messageCount) {
  if (::mkdir(messageDirectory.c_str(), 0755) != 0) failSystem("mkdir " + messageDirectory);
  FileDescriptor directory = openDirectory(messageDirectory);
  InboxSummary summary;
  summary.messages = messageCount;
  std::vector<std::string> listed;
  for (int number = 1; number <= messageCount; ++number) {
    MessagePlan plan = planMessage(number);
    writeFile(directory.get(), plan.fileName, messageBytes(number, plan), plan.readOnly);
    if (plan.kind == Kind::markedRequest) {
      listed.push_back(std::to_string(number) + ".msg");  // the scan writes lower case
      ++summary.markedRequests;
    }
    // A read-only request is left out of the count, while one cut to 100 bytes is included.
    if (plan.kind == Kind::newRequest && !plan.readOnly) ++summary.newRequests;
  }
  // The added 1 is "marked.dat", written below.
  summary.otherFiles = writeOtherFiles(directory.get()) + 1;
  ++summary.newRequests;  // 99999999.msg
  writeFile(directory.get(), "marked.dat", listOf(std::move(listed)), false);
  return summary;
}

}  // namespace kordu::bench
