/*
 * Words the interpreter's error reports and sends each to standard error in a single write. A
 * report is built whole first: a line saying what failed, then, through appendHostReason, a second
 * line when the host gave a reason.
 */
#include "command/error_messages.h"

#include <unistd.h>

#include <cstring>

#include "runtime/base/text.h"

namespace kordu::command {
namespace {

// The program sets no locale: the reason is the C locale's English text.
void appendHostReason(runtime::Text& lines, const HostReason& reason) {
  // Zero means that there is no host reason, as for an output name that the name rules refuse; the
  // report then ends after its first line.
  if (reason.hostErrno == 0) return;
  lines += reason.hostPath;
  lines += ": ";
  lines += std::strerror(reason.hostErrno);
  lines += "\r\n";
}

void writeToStandardError(std::string_view text) {
  // A failed or short write goes unnoticed here; the exit status still tells the caller of the
  // failure.
  [[maybe_unused]] ssize_t ignored = ::write(STDERR_FILENO, text.data(), text.size());
}

std::string_view reasonOf(OutputFault fault) {
  return fault == OutputFault::diskFull ? "Insufficient disk space for " : "Write error on ";
}

std::string_view outcomeOf(Discarded outcome) {
  switch (outcome) {
    case Discarded::deleted:
      return ": incomplete listing deleted";
    case Discarded::emptied:
      return ": incomplete listing emptied, it could not be deleted";
    case Discarded::kept:
      // Leaves the switch for the return below it, which also gives the function a value on every
      // path.
      break;
  }
  return ": incomplete listing could not be deleted";
}

}  // namespace

void reportCreationError(const HostReason& reason) {
  runtime::Text lines("File creation error\r\n");
  appendHostReason(lines, reason);
  writeToStandardError(lines);
}

void reportOutOfMemory() {
  // Passes a literal instead of building a Text, so the report itself asks for no memory.
  writeToStandardError("Insufficient memory\r\n");
}

void reportUnreadableFolder(const HostReason& folder) {
  runtime::Text lines("Error reading folder\r\n");
  appendHostReason(lines, folder);
  writeToStandardError(lines);
}

void reportUnreadableFolder(const HostReason& folder, std::string_view name, Discarded outcome) {
  runtime::Text lines("Error reading folder for ");
  lines += name;
  lines += outcomeOf(outcome);
  lines += "\r\n";
  appendHostReason(lines, folder);
  writeToStandardError(lines);
}

void reportIncompleteOutput(std::string_view name, OutputFault fault, Discarded outcome,
                            const HostReason& reason) {
  // The parts join without added blanks: a write error on OUT.TXT gives "Write error on OUT.TXT:
  // incomplete listing deleted".
  runtime::Text lines(reasonOf(fault));
  lines += name;
  lines += outcomeOf(outcome);
  lines += "\r\n";
  appendHostReason(lines, reason);
  writeToStandardError(lines);
}

}  // namespace kordu::command
