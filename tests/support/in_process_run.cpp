#include "support/in_process_run.h"

#include <algorithm>
#include <filesystem>

#include "app/entry.h"
#include "runtime/screen/console.h"
#include "support/in_process_interpreters.h"

namespace kordu::testing {
namespace {

// The working directory for the lifetime of the object: the listing names
// relative paths as a child process started in the run folder would.
class WorkingDirectory {
 public:
  explicit WorkingDirectory(const std::filesystem::path& folder)
      : previous_(std::filesystem::current_path()) {
    std::filesystem::current_path(folder);
  }
  ~WorkingDirectory() { std::filesystem::current_path(previous_); }
  WorkingDirectory(const WorkingDirectory&) = delete;
  WorkingDirectory& operator=(const WorkingDirectory&) = delete;

 private:
  std::filesystem::path previous_;
};

std::string withoutNuls(std::string line) {
  line.erase(std::remove(line.begin(), line.end(), '\0'), line.end());
  return line;
}

}  // namespace

InjectedFault hostFault(std::string operation, const std::string& fileName,
                        runtime::DosError error) {
  return {
      .operation = std::move(operation), .fileName = runtime::upperCase(fileName), .error = error};
}

InProcessOutcome InProcessRunTest::runInProcess(const std::string& commandTail,
                                                std::vector<InjectedFault> faults,
                                                runtime::CommandInterpreter* interpreter) {
  WorkingDirectory inRunFolder(dir.path());
  InjectedHostFiles host(std::move(faults));
  runtime::Console screen({.output = runtime::ConsoleOutput::recorded});
  InProcessInterpreter listing;
  InProcessOutcome outcome;
  outcome.exitStatus =
      app::runMode(commandTail, host, screen, interpreter ? *interpreter : listing);
  for (const std::string& line : screen.recordedLines())
    outcome.lines.push_back(withoutNuls(line));
  outcome.report = screen.recordedReport();
  outcome.cells = screen.cells();
  return outcome;
}

}  // namespace kordu::testing
