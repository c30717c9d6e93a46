/*
 * Derives the listing path and the command redirecting into it from one message directory, so the
 * name checked is the one written to.
 */
#include "scan/listing_command.h"

#include "runtime/base/failure.h"
#include "runtime/run/run_command.h"

namespace kordu::scan {

runtime::Text listingFilePath(const runtime::Text& messageDirectory) {
  return runtime::joinText(messageDirectory, "\\msg.txt");
}

void checkListingFileName(runtime::DosNames& names, const runtime::Text& messageDirectory) {
  if (names.canonicalPath(listingFilePath(messageDirectory)).hasWildcards) {
    runtime::raiseFailure(runtime::FailureCode::badFileName);
  }
}

runtime::Text listingCommand(const runtime::Text& messageDirectory) {
  runtime::Text command =
      runtime::joinTexts({"dir ", messageDirectory, "\\*.msg>", listingFilePath(messageDirectory)});
  // The directory counts twice towards the length: one of 7 characters gives 19 + 2 * 7 = 33.
  runtime::checkCommandLength(command);
  return command;
}

}  // namespace kordu::scan
