/*
 * Puts each failure message together as one CR LF line and passes it to standard error in a single
 * write, bypassing ListingOutput's buffer.
 */
#include "command/error_messages.h"

#include <unistd.h>

#include "runtime/base/text.h"

namespace kordu::command {
namespace {

void writeToStandardError(std::string_view text) {
  // A short or failed write is not retried and changes no exit status.
  [[maybe_unused]] ssize_t ignored = ::write(STDERR_FILENO, text.data(), text.size());
}

// Both texts end in a blank because the file name is appended directly after them.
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
      break;
  }
  return ": incomplete listing could not be deleted";
}

}  // namespace

void reportCreationError() {
  writeToStandardError("File creation error\r\n");
}

// For diskFull, the name A.TXT and emptied, the line reads "Insufficient disk space for A.TXT:
// incomplete listing emptied, it could not be deleted".
void reportIncompleteOutput(std::string_view name, OutputFault fault, Discarded outcome) {
  runtime::Text line(reasonOf(fault));
  line += name;
  line += outcomeOf(outcome);
  line += "\r\n";
  writeToStandardError(line);
}

}  // namespace kordu::command
