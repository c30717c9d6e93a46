// The interpreter is started directly, never through a host shell, and
// waited for.
#include "runtime/run/child_interpreter.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "runtime/run/run.h"
#include "runtime/signals/guarded_signals.h"

extern char** environ;

namespace kordu::runtime {
namespace {

constexpr std::string_view kComspecEntry = "COMSPEC=";
constexpr std::string_view kOwnInterpreter = "kordu-command";

// The value of the first entry that begins with exactly "COMSPEC=".
std::optional<std::string_view> comspec() {
  for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) {
    std::string_view text(*entry);
    if (text.starts_with(kComspecEntry)) return text.substr(kComspecEntry.size());
  }
  return std::nullopt;
}

// kordu-command beside the program's own executable.
std::optional<std::string> ownInterpreter() {
  char executable[PATH_MAX];
  ssize_t length = ::readlink("/proc/self/exe", executable, sizeof executable - 1);
  if (length <= 0) return std::nullopt;
  std::string path(executable, static_cast<std::size_t>(length));
  path.resize(path.rfind('/') + 1);
  return path + std::string(kOwnInterpreter);
}

// COMSPEC names the interpreter as any file is named: through the name rules
// and the case-insensitive lookup.
std::optional<std::string> interpreterPath(Run& run) {
  std::optional<std::string_view> named = comspec();
  if (!named) return ownInterpreter();
  DosPathResult name = run.names.check(*named);
  if (name.refusal != FailureCode::none || name.path.hasWildcards) return std::nullopt;
  HostPath found = run.host.resolve(name.path);
  if (found.error != DosError::none) return std::nullopt;
  return found.path;
}

// Starts the interpreter with the guarded signals blocked until it is noted
// as the child they are passed on to, so that no signal ends the program in
// between and leaves the interpreter running; the interpreter itself starts
// with the program's usual mask, and with SIGPIPE and SIGXFSZ at their
// default actions, which this program ignores for itself.
int spawnNoted(pid_t& child, const std::string& program, std::vector<char*>& arguments) {
  GuardedSignalsBlocked blocked;
  posix_spawnattr_t attributes;
  if (int failed = ::posix_spawnattr_init(&attributes); failed != 0) return failed;
  sigset_t byDefault;
  sigemptyset(&byDefault);
  sigaddset(&byDefault, SIGPIPE);
  sigaddset(&byDefault, SIGXFSZ);
  ::posix_spawnattr_setsigdefault(&attributes, &byDefault);
  ::posix_spawnattr_setsigmask(&attributes, &blocked.previousMask());
  ::posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  int started =
      ::posix_spawn(&child, program.c_str(), nullptr, &attributes, arguments.data(), environ);
  ::posix_spawnattr_destroy(&attributes);
  if (started == 0) noteChildProcess(child);
  return started;
}

// Waits for the interpreter to end, forgets it as the child that signals
// are passed on to while it still cannot be replaced by another process,
// then reaps it.
void awaitInterpreter(pid_t child) {
  siginfo_t ended{};
  while (::waitid(P_PID, static_cast<id_t>(child), &ended, WEXITED | WNOWAIT) != 0 &&
         errno == EINTR) {
  }
  forgetChildProcess();
  int status = 0;
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
}

// The errno of a start that failed, 0 once the interpreter has run and ended.
int startInterpreter(const std::string& interpreter, const Text& commandText) {
  std::string program = interpreter;
  std::string option = "/C";
  std::string command = commandText;
  std::vector<char*> arguments{program.data()};
  if (!commandText.empty()) {
    arguments.push_back(option.data());
    arguments.push_back(command.data());
  }
  arguments.push_back(nullptr);
  pid_t child = 0;
  int started = spawnNoted(child, program, arguments);
  if (started != 0) return started;
  awaitInterpreter(child);
  return 0;
}

FailureCode startFailure(int errnoValue) {
  return errnoValue == ENOMEM || errnoValue == E2BIG || errnoValue == EAGAIN
             ? FailureCode::outOfMemory
             : FailureCode::illegalFunctionCall;
}

}  // namespace

FailureCode ChildInterpreter::runToEnd(Run& run, const Text& commandText) {
  std::optional<std::string> interpreter = interpreterPath(run);
  if (!interpreter) return FailureCode::illegalFunctionCall;
  run.screen.beforeChildProcess();
  int failed = startInterpreter(*interpreter, commandText);
  run.screen.afterChildProcess();
  return failed == 0 ? FailureCode::none : startFailure(failed);
}

}  // namespace kordu::runtime
