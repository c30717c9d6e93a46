/*
 * Words the reasons for leaving out cases under the emulator and finds the program that an
 * emulated process really runs. The public functions first ask underEmulation() and natively
 * return at once, without printing or reading /proc. Both ways of skipping take their text from
 * lineOf(), so they report a limit in the same words.
 */
#include "support/emulation.h"

#include <iostream>
#include <sstream>
#include <vector>

#include "support/files.h"

namespace kordu::testing {
namespace {

std::string_view reasonOf(EmulatorLimit limit) {
  switch (limit) {
    case EmulatorLimit::spawnReportsNoExecFailure:
      return "posix_spawn does not report an exec that failed (the emulator makes its vfork a "
             "fork)";
    case EmulatorLimit::noChildSubreaper:
      return "prctl(PR_SET_CHILD_SUBREAPER) is refused, so the test cannot reap an orphaned "
             "grandchild";
    case EmulatorLimit::valgrindRunsNativeProgramsOnly:
      return "valgrind runs only programs of this machine's own processor, not emulated ones";
    case EmulatorLimit::straceSeesTheEmulator:
      return "strace sees the emulator's system calls, not the program's";
  }
  return "a limit without a reason";
}

std::string lineOf(EmulatorLimit limit) {
  return "skipped under " + std::string(kEmulator) + ": " + std::string(reasonOf(limit));
}

// Words separated by blanks, as the build joins the emulator's command line.
std::vector<std::string> wordsOf(std::string_view line) {
  // Quotes have no meaning here: an emulator path with a blank in it would come out as two words.
  std::vector<std::string> words;
  std::istringstream in{std::string(line)};
  for (std::string word; in >> word;)
    words.push_back(word);
  return words;
}

// The arguments of process `pid`; empty when it is gone.
std::vector<std::string> argumentsOf(pid_t pid) {
  std::string text;
  // The process can end at any moment, so a read that fails counts as no arguments.
  try {
    text = readFile("/proc/" + std::to_string(pid) + "/cmdline");
  } catch (const std::exception&) {
    return {};
  }
  std::vector<std::string> arguments;
  // Each argument ends with a NUL: "emu\0-L\0" gives "emu" at 0 and "-L" at 4, then start is 7,
  // the size, and the loop ends. Empty arguments are kept, so positions stay true.
  for (std::size_t start = 0; start < text.size();) {
    std::size_t end = text.find('\0', start);
    if (end == std::string::npos) end = text.size();
    arguments.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return arguments;
}

}  // namespace

std::optional<std::string> skippedUnderEmulation(EmulatorLimit limit) {
  if (!underEmulation()) return std::nullopt;
  return lineOf(limit);
}

bool skipCaseUnderEmulation(EmulatorLimit limit, std::string_view name) {
  if (!underEmulation()) return false;
  std::cout << "case \"" << name << "\" " << lineOf(limit) << std::endl;
  return true;
}

std::optional<std::string> emulatedProgramOf(pid_t pid) {
  if (!underEmulation()) return std::nullopt;
  std::vector<std::string> emulator = wordsOf(kEmulator);
  std::vector<std::string> arguments = argumentsOf(pid);
  // The program follows the emulator's own words: with "emu -L /root" it is argument 3, so at
  // least four are needed. Only the first word is compared.
  if (arguments.size() <= emulator.size() || arguments[0] != emulator[0]) return std::nullopt;
  const std::string& program = arguments[emulator.size()];
  // Without a slash rfind() gives npos, and npos + 1 wraps to 0, which keeps the whole name.
  return program.substr(program.rfind('/') + 1);
}

}  // namespace kordu::testing
