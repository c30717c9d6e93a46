#include "scan/listing_command.h"

#include "runtime/base/failure.h"
#include "runtime/dos/dos_path.h"

namespace kordu::scan {

runtime::Text listingFilePath(const runtime::Text& messageDirectory) {
  return runtime::joinText(messageDirectory, "\\msg.txt");
}

runtime::Text listingCommand(const runtime::Text& messageDirectory) {
  runtime::Text listingFile = listingFilePath(messageDirectory);
  if (runtime::canonicalPath(listingFile).hasWildcards) {
    runtime::raiseFailure(runtime::FailureCode::badFileName);
  }
  return runtime::joinTexts({"dir ", messageDirectory, "\\*.msg>", listingFile});
}

}  // namespace kordu::scan
