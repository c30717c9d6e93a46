#include "formats/processed_list.h"

#include "runtime/channels/channels.h"

namespace kordu::formats {

runtime::Text processedListPath(const runtime::Text& messageDirectory) {
  return runtime::joinText(messageDirectory, "\\marked.dat");
}

void addProcessedName(const runtime::Text& messageDirectory, const runtime::Text& messageFileName) {
  runtime::openAppend(processedListPath(messageDirectory), kListAppendChannel);
  runtime::printLine(kListAppendChannel, messageFileName);
  runtime::closeChannel(kListAppendChannel);
}

}  // namespace kordu::formats
