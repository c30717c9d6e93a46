#include "cleanup/listed_message.h"

#include <algorithm>

#include "formats/header_record.h"
#include "runtime/base/failure.h"
#include "runtime/channels/file_start.h"
#include "runtime/channels/kill_files.h"

namespace kordu::cleanup {
namespace {

// Byte by byte: find_first_of() would search its set of bytes again for
// every byte of the line.
bool leavesMessageDirectory(const runtime::Text& listLine) {
  return std::any_of(listLine.begin(), listLine.end(),
                     [](char c) { return c == '\\' || c == '/' || c == ':'; });
}

bool hasWildcards(const runtime::Text& listLine) {
  return std::any_of(listLine.begin(), listLine.end(), [](char c) { return c == '*' || c == '?'; });
}

}  // namespace

// A file that can be read and is no processed request now holds another
// message, and is left alone. A file that the opening or the deletion did
// not find is gone, as the deletion by name would find too. Anything else (unreadable, a name
// the rules refuse) goes on to the deletion by name, which reports its own
// failure; a processed request is deleted through the opening that read it.
bool deleteListedMessage(runtime::ChannelTable& channels, runtime::FileStart& start,
                         CleanupRun& cleanup) {
  const runtime::Text& listLine = cleanup.ListLine;
  if (leavesMessageDirectory(listLine)) runtime::raiseFailure(runtime::FailureCode::badFileName);
  auto byName = [&] {
    return runtime::killFilesIfPresent(
        channels, runtime::joinTexts({cleanup.MessageDirectory, "\\", listLine}));
  };
  if (hasWildcards(listLine)) return byName();
  start.read(cleanup.MessageFolder, listLine, formats::kHeaderRecordLength);
  if (start.missing()) return false;
  if (!start.readable()) return byName();
  if (!formats::isProcessedRequest(start.bytes())) {
    start.close();
    return false;
  }
  return start.deleteFile(channels);
}

}  // namespace kordu::cleanup
