// Program arguments over any bytes (NUL bytes separate the arguments).
// kordu-command: a command text only after "/C", and a listing only for
// "dir", with a pattern and an output file that hold no operator and no
// blank at either end. kordu: a command tail that is the upper-cased joined
// arguments up to a CR, without leading blanks and within a text's length.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "command/command_line.h"
#include "runtime/base/command_tail.h"
#include "runtime/base/text.h"

namespace {

using namespace kordu;

void require(bool holds) {
  if (!holds) std::abort();
}

bool isTrimmedOperand(const std::string& operand) {
  if (operand.find_first_of("<>|") != std::string::npos) return false;
  if (operand.empty()) return true;
  auto isBlank = [](char c) { return c == ' ' || c == '\t'; };
  return !isBlank(operand.front()) && !isBlank(operand.back());
}

std::vector<std::string> argumentsOf(std::string_view bytes) {
  std::vector<std::string> arguments;
  std::size_t start = 0;
  for (std::size_t end = bytes.find('\0'); end != std::string_view::npos;
       start = end + 1, end = bytes.find('\0', start))
    arguments.emplace_back(bytes.substr(start, end - start));
  arguments.emplace_back(bytes.substr(start));
  return arguments;
}

void checkParsed(const std::string& text) {
  command::CommandLine parsed = command::parseCommandLine(text);
  std::string_view rest = text;
  rest.remove_prefix(std::min(rest.find_first_not_of(" \t"), rest.size()));
  switch (parsed.kind) {
    case command::CommandKind::nothing:
      require(rest.empty());
      break;
    case command::CommandKind::directory:
      require(runtime::upperCase(rest.substr(0, 3)) == "DIR");
      require(rest.size() == 3 || std::string_view(" \t>").find(rest[3]) != std::string_view::npos);
      require(std::count(text.begin(), text.end(), '>') == (parsed.outputFile ? 1 : 0));
      require(isTrimmedOperand(parsed.pattern));
      require(!parsed.outputFile || isTrimmedOperand(*parsed.outputFile));
      break;
    case command::CommandKind::unknown:
      require(!rest.empty());
      break;
  }
}

void checkTail(std::span<char* const> arguments, const std::string& joined) {
  runtime::Text tail = runtime::commandTail(arguments);
  require(tail.size() <= runtime::kMaxTextLength && tail == runtime::upperCase(tail));
  require(tail.empty() || tail.front() != ' ');
  require(tail.find('\r') == std::string::npos);
  std::string upperJoined = runtime::upperCase(joined.substr(0, joined.find('\r')));
  require(upperJoined.find(tail) != std::string::npos);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<std::string> arguments = argumentsOf({reinterpret_cast<const char*>(data), size});
  std::vector<char*> pointers;
  for (std::string& argument : arguments)
    pointers.push_back(argument.data());
  std::optional<runtime::Text> text = command::commandTextOf(pointers);

  std::string joined;
  for (std::size_t i = 0; i < arguments.size(); ++i)
    joined += (i > 0 ? " " : "") + arguments[i];
  std::string_view tail = joined;
  tail.remove_prefix(std::min(tail.find_first_not_of(" \t"), tail.size()));
  bool startsWithSwitch = tail.size() >= 2 && tail[0] == '/' && (tail[1] == 'C' || tail[1] == 'c');
  require(text.has_value() == startsWithSwitch);
  if (text) checkParsed(*text);
  checkTail(pointers, joined);
  return 0;
}
