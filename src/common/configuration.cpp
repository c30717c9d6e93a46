/*
 * Opens, reads one line and closes, in that order: the listing is later read through the same
 * channel number, 1, as kListingChannel shows.
 */
#include "common/configuration.h"

#include "common/channel_numbers.h"
#include "runtime/channels/close_channel.h"
#include "runtime/channels/line_input.h"

namespace kordu::common {

runtime::Text readMessageDirectory(runtime::Run& run) {
  runtime::openInput(run.channels, kConfigurationFile, kConfigurationChannel);
  runtime::Text messageDirectory = runtime::readLine(run.channels, kConfigurationChannel);
  runtime::closeChannel(run.channels, kConfigurationChannel);
  return messageDirectory;
}

}  // namespace kordu::common
