#include "cleanup/listed_message.h"

#include "formats/header_record.h"
#include "runtime/channels.h"
#include "runtime/failure.h"

namespace kordu::cleanup {
namespace {

bool leavesMessageDirectory(const runtime::Text& listLine) {
  return listLine.find_first_of("\\/:") != runtime::Text::npos;
}

bool hasWildcards(const runtime::Text& listLine) {
  return listLine.find_first_of("*?") != runtime::Text::npos;
}

// A file that can be read and is no processed request now holds another
// message. Anything else (gone, unreadable, a name the rules refuse) goes on
// to the deletion, which reports its own failure.
bool holdsAnotherMessage(const runtime::Text& path) {
  std::optional<runtime::Text> start = runtime::readFileStart(path, formats::kHeaderRecordLength);
  return start && !formats::isProcessedRequest(*start);
}

}  // namespace

bool deleteListedMessage(const runtime::Text& messageDirectory, const runtime::Text& listLine) {
  if (leavesMessageDirectory(listLine)) runtime::raiseFailure(runtime::FailureCode::badFileName);
  runtime::Text path = runtime::joinTexts({messageDirectory, "\\", listLine});
  if (!hasWildcards(listLine) && holdsAnotherMessage(path)) return false;
  return runtime::killFilesIfPresent(path);
}

}  // namespace kordu::cleanup
