/*
 * Opens the configuration channel just long enough to take one line, and hands it back without
 * trimming or checking it.
 */
#include "common/configuration.h"

#include "common/channel_numbers.h"

namespace kordu::common {

runtime::Text readMessageDirectory(runtime::Run& run) {
  run.channels.openInput(kConfigurationFile, kConfigurationChannel);
  runtime::Text messageDirectory = run.channels.readLine(kConfigurationChannel);
  run.channels.closeChannel(kConfigurationChannel);
  return messageDirectory;
}

}  // namespace kordu::common
