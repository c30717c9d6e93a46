// The emulator that runs a cross build's tests here (qemu-user), and the
// limits of it that the suite meets, all in this one place.
//
// Natively nothing here skips anything. Under the emulator a case that meets
// one of the limits below is skipped, and only that case, with a line
// "skipped under <emulator>: <reason>" printed; every other case runs as it
// does natively.
#pragma once

#include <gtest/gtest.h>
#include <sys/types.h>

#include <optional>
#include <string>
#include <string_view>

namespace kordu::testing {

// The emulator's command line as the build names it (the toolchain's
// CMAKE_CROSSCOMPILING_EMULATOR); empty in a native build.
inline constexpr std::string_view kEmulator = KORDU_EMULATOR;

inline bool underEmulation() {
  return !kEmulator.empty();
}

// What the emulator does not do as the kernel does, and the cases that meet
// it.
enum class EmulatorLimit {
  // qemu-user runs the posix_spawn that glibc makes with CLONE_VM |
  // CLONE_VFORK as a plain fork, so an exec that fails in the child never
  // reaches the parent: posix_spawn returns 0 and the child ends with 127.
  // Met by the COMSPEC cases that only the exec refuses (an empty COMSPEC, a
  // folder, a file without execute permission): InterpreterEnvironment.
  spawnReportsNoExecFailure,
  // qemu-user refuses prctl(PR_SET_CHILD_SUBREAPER) with EINVAL, so an
  // orphaned grandchild never becomes the test's child and the test cannot
  // see how it ended. Met by SignalWhileTheInterpreterRuns.
  noChildSubreaper,
  // valgrind runs only programs of this machine's own processor: it refuses
  // one of the build's programs ("failed to start tool 'callgrind' for
  // platform 'arm-linux'"), and of the script that starts the emulator on it
  // it counts nothing once the script has handed over. Met by
  // CountingRun.InstructionsAreTheProgramsOwn.
  valgrindRunsNativeProgramsOnly,
  // strace sees the system calls of the emulator, which translates the
  // program's own and makes many of its own, so that no call of the program
  // can be told and failed by its number. Met by SystemCallSweep.
  straceSeesTheEmulator,
};

// Under the emulator: the line that says why `limit` keeps a case from
// being tested; nullopt natively.
std::optional<std::string> skippedUnderEmulation(EmulatorLimit limit);

// For one case `name` of a table: under the emulator, prints why the case
// is left out and gives true; natively false. (The line is not GoogleTest's
// own "[  SKIPPED ]", which would make CTest count the whole test as
// skipped.)
bool skipCaseUnderEmulation(EmulatorLimit limit, std::string_view name);

// The file name of the program that process `pid` runs under the emulator
// (the one that the scripts of cmake/TestPrograms.cmake start it on); nullopt
// natively and for a process that is no emulator's.
std::optional<std::string> emulatedProgramOf(pid_t pid);

}  // namespace kordu::testing

// Skips the current test under the emulator, printing why.
#define KORDU_SKIP_UNDER_EMULATION(limit)                                                  \
  if (std::optional<std::string> skipped = ::kordu::testing::skippedUnderEmulation(limit)) \
  GTEST_SKIP() << *skipped
