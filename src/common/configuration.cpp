#include "common/configuration.h"

#include "runtime/channels/channels.h"

namespace kordu::common {

namespace {
constexpr int kConfigurationChannel = 1;
}

runtime::Text readMessageDirectory() {
  runtime::openInput(kConfigurationFile, kConfigurationChannel);
  runtime::Text messageDirectory = runtime::readLine(kConfigurationChannel);
  runtime::closeChannel(kConfigurationChannel);
  return messageDirectory;
}

}  // namespace kordu::common
