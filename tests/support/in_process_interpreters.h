// Command interpreters that a test gives a run instead of the child process:
// each works in the test's own process, on the run's host layer, so that a
// whole mode runs in-process with the host faults the test injects.
#pragma once

#include <string>

#include "runtime/run/command_interpreter.h"

namespace kordu::testing {

// Runs the command as kordu-command does ("dir PATTERN>FILE"), through the
// same listing code, on the run's host layer; what the listing writes on
// standard error goes to the test's.
class InProcessInterpreter : public runtime::CommandInterpreter {
 public:
  runtime::FailureCode runToEnd(runtime::Run& run, const runtime::Text& commandText) override;
};

// Writes the listing it was handed, byte for byte, into the file that the
// command's ">" names, as an interpreter that lists something else would.
class HandedListing : public runtime::CommandInterpreter {
 public:
  explicit HandedListing(std::string listing) : listing_(std::move(listing)) {}
  runtime::FailureCode runToEnd(runtime::Run& run, const runtime::Text& commandText) override;

 private:
  std::string listing_;
};

// An interpreter that cannot be started: runToEnd() gives `why`
// (illegalFunctionCall for one that is missing, outOfMemory) and runs
// nothing.
class UnstartableInterpreter : public runtime::CommandInterpreter {
 public:
  explicit UnstartableInterpreter(runtime::FailureCode why) : why_(why) {}
  runtime::FailureCode runToEnd(runtime::Run&, const runtime::Text&) override { return why_; }

 private:
  runtime::FailureCode why_;
};

}  // namespace kordu::testing
