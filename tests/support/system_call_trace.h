// The system calls of one run of a built program, recorded with strace, and
// the same run again with one of them failing (strace's fault injection).
//
// Only the calls that the program makes itself are recorded: from its first
// guard of the standard streams (fcntl(0, F_GETFD)) on, not the dynamic
// loader's; a child it starts is not traced.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "support/run_program.h"

namespace kordu::testing {

// strace's own path, when the machine has it.
std::optional<std::string> straceProgram();

struct SystemCall {
  std::string name;  // "openat"
  // Its number among the program's calls of that name from its start, as
  // strace's "when=" counts them (from 1).
  int number = 0;
  // The upper-cased last name component of the path it names, or of the
  // descriptor it works on ("1.MSG", "NETMAIL"); empty for neither.
  std::string fileName;
  bool onStandardOutput = false;  // a write to descriptor 1
  std::string text;               // as strace printed it, for a message
};

struct RecordedRun {
  ProgramResult result;
  std::vector<SystemCall> calls;  // those the program made itself
};

// Runs `run` under strace.
RecordedRun recordSystemCalls(const ProgramRun& run);

// How a call is made to fail: its errno, and a signal delivered with it as
// the kernel delivers SIGXFSZ with EFBIG ("SIGXFSZ"; empty for none).
struct InjectedError {
  std::string errnoName;  // "EIO"
  std::string signal;
  bool operator==(const InjectedError&) const = default;
};

// Whether the program starts a child of its own, which must run untraced:
// a program alone is stopped by strace at the calls of the failing call's
// kind only (seccomp-bpf), so that a folder of thousands of entries costs
// no stop per entry.
enum class Children { none, untraced };

// `run` with the `call.number`-th call of `call.name` failing with `error`,
// and no other.
ProgramRun withFailingCall(const ProgramRun& run, const SystemCall& call,
                           const InjectedError& error, Children children);

}  // namespace kordu::testing
