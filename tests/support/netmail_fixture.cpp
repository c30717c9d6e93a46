/*
 * Lays out the run folder before each test, starts kordu in it as a separate program, and cuts the
 * captured output into lines for comparison. The configuration names the message folder relative
 * to the run folder, so the runs set that folder as their working directory. The free functions
 * build expected text and touch no files.
 */
#include "support/netmail_fixture.h"

#include <algorithm>

#include "support/screen_lines.h"

namespace kordu::testing {

void NetmailTest::SetUp() {
  std::filesystem::create_directory(netmail());
  writeFile(dir / "kordu.cfg", "netmail\r\n");
}

void NetmailTest::addMessage(const std::string& name, const MessageFields& fields) {
  writeFile(netmail() / name, messageBytes(fields));
}

bool NetmailTest::exists(const std::string& name) const {
  return std::filesystem::exists(netmail() / name);
}

ProgramResult NetmailTest::runKordu(const std::vector<std::string>& arguments) {
  return runProgram({.arguments = arguments, .workingDirectory = dir.path()});
}

ProgramResult NetmailTest::runWithComspec(std::optional<std::string> comspec,
                                          const std::vector<std::string>& arguments) {
  return runProgram({.arguments = arguments,
                     .workingDirectory = dir.path(),
                     .environment = {{"COMSPEC", std::move(comspec)}}});
}

std::string NetmailTest::interpreterScript(const std::string& name, const std::string& body) const {
  std::filesystem::path path = dir / name;
  writeFile(path, "#!/bin/sh\n" + body);
  // Replaces the mode that the new file got: the owner needs the execute bit for the script to be
  // started by its path, and others get no access.
  std::filesystem::permissions(path, std::filesystem::perms::owner_all);
  return path.string();
}

std::vector<std::string> NetmailTest::linesOf(const std::string& output) {
  return screenLinesOf(output);
}

std::string processedListOf(int count) {
  std::vector<std::string> names;
  for (int number = 1; number <= count; ++number)
    names.push_back(std::to_string(number) + ".msg");
  // Sorted as text, not by number: with a count of 10 the order is 1.msg, 10.msg, 2.msg, because
  // "." sorts before "0".
  std::sort(names.begin(), names.end());
  std::string list;
  for (const std::string& name : names)
    list += name + "\r\n";
  return list;
}

std::string NetmailTest::lineAt(const std::string& output, std::size_t index) {
  std::vector<std::string> lines = linesOf(output);
  if (index < lines.size()) return lines[index];
  return "<no line " + std::to_string(index) + " in " + std::to_string(lines.size()) + " lines>";
}

std::string NetmailTest::lastLineOf(const std::string& output) {
  std::vector<std::string> lines = linesOf(output);
  return lines.empty() ? "<no line>" : lines.back();
}

std::string blankLine() {
  return std::string(79, ' ');
}

// The sender's 36 bytes as stored; redirected output leaves the NULs out.
std::string fromLine(const std::string& from) {
  // The addressee is fixed, so this matches only messages that keep the default `to` of
  // MessageFields.
  return "From : " + from + "   To: AREAFIX";
}

}  // namespace kordu::testing
