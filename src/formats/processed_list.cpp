#include "formats/processed_list.h"

#include "runtime/channels/close_channel.h"
#include "runtime/channels/line_append.h"

namespace kordu::formats {

runtime::Text processedListPath(const runtime::Text& messageDirectory) {
  return runtime::joinText(messageDirectory, "\\marked.dat");
}

void addProcessedName(runtime::ChannelTable& channels, int channel, const runtime::Text& listPath,
                      const runtime::Text& messageFileName) {
  runtime::openAppend(channels, listPath, channel);
  runtime::printLine(channels, channel, messageFileName);
  runtime::closeChannel(channels, channel);
}

}  // namespace kordu::formats
