#include "support/system_call_trace.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <stdexcept>

#include "support/files.h"

namespace kordu::testing {
namespace {

// The program's own first call: guardStandardStreams() asks about
// descriptor 0 before anything else.
constexpr std::string_view kFirstOwnCall = "fcntl(0";

// Calls whose first string argument is the path they look up; the others
// name their file by the descriptor that strace -y shows as "3</path>".
const std::set<std::string, std::less<>> kPathCalls = {
    "openat", "open", "newfstatat", "unlinkat", "statfs", "readlink", "access", "faccessat2"};

std::string upperCased(std::string text) {
  for (char& c : text)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return text;
}

std::string lastComponent(std::string_view path) {
  while (path.size() > 1 && path.back() == '/')
    path.remove_suffix(1);
  std::size_t slash = path.rfind('/');
  return upperCased(std::string(slash == std::string_view::npos ? path : path.substr(slash + 1)));
}

// The text between the first `open` and the next `close` after it.
std::string_view between(std::string_view text, char open, char close) {
  std::size_t start = text.find(open);
  if (start == std::string_view::npos) return {};
  std::size_t end = text.find(close, start + 1);
  if (end == std::string_view::npos) return {};
  return text.substr(start + 1, end - start - 1);
}

std::string fileNameOf(const std::string& name, std::string_view arguments) {
  if (kPathCalls.contains(name)) {
    // The descriptor of an *at() call comes first: its path is the folder.
    std::string_view quoted = between(arguments, '"', '"');
    if (!quoted.empty()) return lastComponent(quoted);
  }
  std::string_view described = between(arguments, '<', '>');
  return described.empty() ? std::string() : lastComponent(described);
}

std::vector<SystemCall> parseTrace(const std::string& trace) {
  std::vector<SystemCall> calls;
  std::map<std::string, int> counts;
  bool own = false;
  std::istringstream lines(trace);
  for (std::string line; std::getline(lines, line);) {
    std::size_t open = line.find('(');
    if (open == std::string::npos || open == 0 || line[0] == '+' || line[0] == '-') continue;
    std::string name = line.substr(0, open);
    if (name.find_first_not_of("abcdefghijklmnopqrstuvwxyz0123456789_") != std::string::npos)
      continue;
    int number = ++counts[name];
    if (!own && line.rfind(kFirstOwnCall, 0) != 0) continue;
    own = true;
    std::string_view arguments = std::string_view(line).substr(open + 1);
    calls.push_back(
        {.name = name,
         .number = number,
         .fileName = fileNameOf(name, arguments),
         .onStandardOutput = (name == "write" || name == "writev") && arguments.rfind("1<", 0) == 0,
         .text = line.substr(0, 160)});
  }
  return calls;
}

ProgramRun underStrace(const ProgramRun& run, std::vector<std::string> options) {
  std::optional<std::string> strace = straceProgram();
  if (!strace) throw std::runtime_error("strace is not installed");
  ProgramRun traced = run;
  // LeakSanitizer refuses to run under a tracer: a sanitizer build of the
  // program checks everything else.
  traced.environment["ASAN_OPTIONS"] = "detect_leaks=0";
  traced.program = *strace;
  traced.arguments = std::move(options);
  traced.arguments.insert(traced.arguments.end(), {"-qq", "-e", "signal=none", "--", run.program});
  traced.arguments.insert(traced.arguments.end(), run.arguments.begin(), run.arguments.end());
  return traced;
}

}  // namespace

std::optional<std::string> straceProgram() {
  for (const char* candidate : {"/usr/bin/strace", "/bin/strace", "/usr/local/bin/strace"}) {
    if (::access(candidate, X_OK) == 0) return candidate;
  }
  return std::nullopt;
}

RecordedRun recordSystemCalls(const ProgramRun& run) {
  char pattern[] = "/tmp/kordu-trace-XXXXXX";
  int handle = ::mkstemp(pattern);
  if (handle < 0) throw std::runtime_error("no file for the trace");
  ::close(handle);
  ProgramResult result = runProgram(underStrace(run, {"-o", pattern, "-y", "-s", "256"}));
  std::string trace = readFile(pattern);
  std::filesystem::remove(pattern);
  if (result.timedOut) throw std::runtime_error("the recorded run did not end");
  return {std::move(result), parseTrace(trace)};
}

ProgramRun withFailingCall(const ProgramRun& run, const SystemCall& call,
                           const InjectedError& error, Children children) {
  std::string injection = "inject=" + call.name + ":error=" + error.errnoName;
  if (!error.signal.empty()) injection += ":signal=" + error.signal;
  injection += ":when=" + std::to_string(call.number);
  std::vector<std::string> options{"-o", "/dev/null", "-e", "trace=" + call.name, "-e", injection};
  // The filter is only had with -f, which would trace a child too.
  if (children == Children::none) options.insert(options.end(), {"-f", "--seccomp-bpf"});
  return underStrace(run, std::move(options));
}

}  // namespace kordu::testing
