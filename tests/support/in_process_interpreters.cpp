#include "support/in_process_interpreters.h"

#include <fstream>
#include <stdexcept>

#include "command/command_line.h"
#include "command/directory_command.h"
#include "command/interpreter.h"
#include "runtime/run/run.h"

namespace kordu::testing {

runtime::FailureCode InProcessInterpreter::runToEnd(runtime::Run& run,
                                                    const runtime::Text& commandText) {
  command::CommandLine command = command::parseCommandLine(commandText);
  if (command.kind != command::CommandKind::directory)
    throw std::logic_error("the run asked for a command other than dir: " + commandText);
  // As the child process is started: "/C" and the command's text. It reads
  // its working directory afresh, and what it says on the way out (memory
  // that ran out included) stays its own, as a child's exit status does.
  std::string option = "/C";
  std::string text = commandText;
  char* arguments[] = {option.data(), text.data()};
  command::interpretCommand(arguments, run.host, run.folders);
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
