/*
 * Joins the path with its own backslash, so C:\MSG gives C:\MSG\marked.dat, and appends names
 * through a channel that is closed again after each one.
 */
#include "formats/processed_list.h"

namespace kordu::formats {

runtime::Text processedListPath(const runtime::Text& messageDirectory) {
  return runtime::joinText(messageDirectory, "\\marked.dat");
}

void addProcessedName(runtime::Channels& channels, int channel, const runtime::Text& listPath,
                      const runtime::Text& messageFileName) {
  channels.openAppend(listPath, channel);
  channels.printLine(channel, messageFileName);
  channels.closeChannel(channel);
}

}  // namespace kordu::formats
