#include "timed_run.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <stdexcept>
#include <string_view>

extern char** environ;

namespace kordu::bench {
namespace {

// Whether the run's own entries set the variable that `entry` sets.
bool setByRun(const TimedRun& run, std::string_view entry) {
  std::size_t equals = entry.find('=');
  if (equals == std::string_view::npos) return false;
  std::string_view name = entry.substr(0, equals + 1);
  return std::any_of(run.environment.begin(), run.environment.end(),
                     [&](const std::string& own) { return own.starts_with(name); });
}

// argv and envp built before the fork: the child only calls async-signal-safe
// functions until it executes the program. The run's own entries take the
// place of the inherited ones of the same names.
class ProgramImage {
 public:
  explicit ProgramImage(const TimedRun& run) : arguments_{run.program} {
    arguments_.insert(arguments_.end(), run.arguments.begin(), run.arguments.end());
    for (char** entry = environ; *entry != nullptr; ++entry) {
      if (std::strncmp(*entry, "COMSPEC=", 8) != 0 && !setByRun(run, *entry))
        environment_.emplace_back(*entry);
    }
    environment_.insert(environment_.end(), run.environment.begin(), run.environment.end());
    // Pointers only once the texts stay where they are.
    argv_ = pointersTo(arguments_);
    envp_ = pointersTo(environment_);
  }

  // Does not return: execve comes back only on failure, and _exit then leaves without running the
  // parent's exit handlers or flushing its copied buffers. The directory is changed first, so a
  // relative program path is resolved from the working directory. Status 126 means that chdir
  // failed, 127 that the program could not be executed.
  [[noreturn]] void execute(const std::string& workingDirectory) {
    if (!workingDirectory.empty() && ::chdir(workingDirectory.c_str()) != 0) ::_exit(126);
    ::execve(argv_[0], argv_.data(), envp_.data());
    ::_exit(127);
  }

 private:
  static std::vector<char*> pointersTo(std::vector<std::string>& texts) {
    std::vector<char*> pointers;
    for (std::string& text : texts)
      pointers.push_back(text.data());
    // execve finds the end of both arrays by this null pointer.
    pointers.push_back(nullptr);
    return pointers;
  }

  // argv_ and envp_ point into the strings of these two vectors, so neither may change once the
  // constructor is done.
  std::vector<std::string> arguments_;
  std::vector<std::string> environment_;
  std::vector<char*> argv_;
  std::vector<char*> envp_;
};

// Seconds on the monotonic clock, which setting the system time does not move; only differences
// between two calls mean anything.
double now() {
  timespec time{};
  ::clock_gettime(CLOCK_MONOTONIC, &time);
  return static_cast<double>(time.tv_sec) + static_cast<double>(time.tv_nsec) * 1e-9;
}

// Waits for the child, at most until `deadline`; kills it when the time is up.
RunOutcome finish(pid_t child, double started, double deadline) {
  RunOutcome outcome;
  // A pidfd becomes readable when the process ends, so poll can wait with a time limit and still
  // leave the child for wait4 to reap.
  int pidFd = static_cast<int>(::syscall(SYS_pidfd_open, child, 0));
  if (pidFd >= 0) {
    pollfd waiter{pidFd, POLLIN, 0};
    int left = static_cast<int>((deadline - now()) * 1000);
    // A negative timeout would make poll wait for ever, so a deadline already past becomes 0, a
    // mere look at the state.
    if (::poll(&waiter, 1, left > 0 ? left : 0) == 0) {
      ::kill(-child, SIGKILL);  // the whole group: a waiting grandchild would hold the output
      outcome.timedOut = true;
    }
    ::close(pidFd);
  }
  int status = 0;
  rusage usage{};
  // Reaps the child, also after a kill, and collects its resource usage; a signal that interrupts
  // the wait only repeats it.
  while (::wait4(child, &status, 0, &usage) < 0 && errno == EINTR) {
  }
  outcome.seconds = now() - started;
  outcome.peakResidentKiB = usage.ru_maxrss;
  // A program ended by a signal keeps the initial -1, so ok() is false for it.
  if (WIFEXITED(status)) outcome.exitStatus = WEXITSTATUS(status);
  return outcome;
}

// Reads the terminal's output until every process has closed its side (EIO).
bool drainTerminal(int master, double deadline) {
  char buffer[65536];
  for (;;) {
    // Worked out anew each round, so steady output cannot push the deadline back. Less than one
    // millisecond left truncates to 0 and counts as time up.
    int left = static_cast<int>((deadline - now()) * 1000);
    if (left <= 0) return false;
    pollfd reader{master, POLLIN, 0};
    if (::poll(&reader, 1, left) <= 0) continue;
    ssize_t got = ::read(master, buffer, sizeof buffer);
    if (got > 0) continue;
    if (got < 0 && errno == EINTR) continue;
    return true;
  }
}

}  // namespace

RunOutcome runRedirected(const TimedRun& run) {
  ProgramImage image(run);
  std::string output = run.outputPath.empty() ? "/dev/null" : run.outputPath;
  // Close-on-exec drops these descriptors when the program starts, while the copies that dup2
  // makes stay open as its standard streams.
  int input = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
  int out = ::open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (input < 0 || out < 0) throw std::runtime_error("cannot open " + output);
  double started = now();
  pid_t child = ::fork();
  if (child < 0) throw std::runtime_error("fork failed");
  if (child == 0) {
    ::setpgid(0, 0);  // so that a timeout can end the program and its children together
    ::dup2(input, STDIN_FILENO);
    ::dup2(out, STDOUT_FILENO);
    image.execute(run.workingDirectory);
  }
  ::close(input);
  ::close(out);
  return finish(child, started, started + run.timeoutSeconds);
}

// The terminal names itself as a terminal emulator does, and colours stay
// on, whatever the benchmark runs in: kordu draws its screen on it.
RunOutcome runInTerminal(const TimedRun& run) {
  TimedRun atTerminal = run;
  atTerminal.environment.insert(atTerminal.environment.end(), {"TERM=xterm", "NO_COLOR="});
  ProgramImage image(atTerminal);
  winsize size{};
  size.ws_row = 25;
  size.ws_col = 80;
  int master = -1;
  double started = now();
  pid_t child = ::forkpty(&master, nullptr, nullptr, &size);
  if (child < 0) throw std::runtime_error("forkpty failed");
  if (child == 0) image.execute(run.workingDirectory);
  double deadline = started + run.timeoutSeconds;
  bool drained = drainTerminal(master, deadline);
  if (!drained) ::kill(-child, SIGKILL);  // forkpty made the child a group leader
  RunOutcome outcome = finish(child, started, deadline);
  ::close(master);
  outcome.timedOut = outcome.timedOut || !drained;
  return outcome;
}

int runInChild(const std::function<int()>& work) {
  // Text still buffered at the fork would be copied into the child and written twice.
  std::fflush(nullptr);
  pid_t child = ::fork();
  if (child < 0) throw std::runtime_error("fork failed");
  if (child == 0) {
    // Stays 1 when work() throws before it can give a status.
    int status = 1;
    try {
      status = work();
    } catch (const std::exception& failure) {
      std::fprintf(stderr, "kordu_bench: %s\n", failure.what());
    }
    // _exit does not flush stdio, so output of work() would be lost without this.
    std::fflush(nullptr);
    ::_exit(status);
  }
  int status = 0;
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}

}  // namespace kordu::bench
