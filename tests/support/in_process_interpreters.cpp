#include "support/in_process_interpreters.h"

#include <fstream>
#include <stdexcept>

#include "command/command_line.h"
#include "command/directory_command.h"
#include "runtime/run/run.h"

namespace kordu::testing {

runtime::FailureCode InProcessInterpreter::runToEnd(runtime::Run& run,
                                                    const runtime::Text& commandText) {
  command::CommandLine command = command::parseCommandLine(commandText);
  if (command.kind != command::CommandKind::directory)
    throw std::logic_error("the run asked for a command other than dir: " + commandText);
  // A child process would read its working directory afresh.
  runtime::DosNames names(run.host.currentDirectory());
  command::runDirectoryCommand(command, run.host, names);
  return runtime::FailureCode::none;
}

runtime::FailureCode HandedListing::runToEnd(runtime::Run& run, const runtime::Text& commandText) {
  command::CommandLine command = command::parseCommandLine(commandText);
  if (!command.outputFile) throw std::logic_error("no listing file in: " + commandText);
  runtime::DosPathResult name = run.names.check(*command.outputFile);
  if (name.refusal != runtime::FailureCode::none)
    throw std::logic_error("the listing file's name is refused: " + *command.outputFile);
  std::ofstream file(run.host.hostPathOf(name.path), std::ios::binary | std::ios::trunc);
  file << listing_;
  if (!file) throw std::runtime_error("cannot write the handed listing");
  return runtime::FailureCode::none;
}

}  // namespace kordu::testing
