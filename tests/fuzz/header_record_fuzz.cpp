// The header record over any message file: the fields read are the file's
// bytes (zero-filled to 187), the request test agrees with them, and writing
// the marker back changes byte 186 and nothing else.
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

#include "formats/header_record.h"
#include "fuzz_scratch.h"
#include "runtime/channels/close_channel.h"
#include "runtime/channels/record_access.h"

namespace {

using namespace kordu;

constexpr int kChannel = 2;
constexpr std::size_t kToNameOffset = 36;
constexpr std::size_t kToNameWidth = 36;
// Zero-based, so this is the last byte of the 187-byte record; indexing it is in range only once
// the record is padded to full length.
constexpr std::size_t kAttributeLowOffset = 186;

void require(bool holds) {
  if (!holds) std::abort();
}

std::string zeroFilledRecord(std::string_view bytes) {
  // The substring stops at the end of a short input and the resize pads the rest: 100 bytes gain
  // 87 NULs, and an empty input becomes all NULs.
  std::string record(bytes.substr(0, formats::kHeaderRecordLength));
  record.resize(formats::kHeaderRecordLength, '\0');
  return record;
}

// Only the leading bytes of the name are compared, after upper-casing, so letter case and whatever
// follows the prefix make no difference.
bool expectedRequest(const std::string& record) {
  std::string prefix = runtime::upperCase(record.substr(kToNameOffset, formats::kAreafix.size()));
  return prefix == formats::kAreafix;
}

// A file that cannot be opened reads as empty, which fails the caller's comparison because the
// expected text has at least 187 bytes.
std::string scratchFileBytes(const char* name) {
  std::ifstream file(fuzz::scratchFolder() / name, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// The scan's own steps for one message: read the record, judge it, set the
// marker and write the record back.
void markThroughChannel(std::string_view bytes) {
  std::string record = zeroFilledRecord(bytes);
  runtime::ChannelTable& channels = fuzz::scratchRun().channels;
  runtime::openRandom(channels, fuzz::scratchDosName("1.msg"), kChannel,
                      formats::kHeaderRecordLength);
  formats::HeaderRecord header = formats::defineHeaderFields(channels, kChannel);
  runtime::getRecord(channels, kChannel, 1);
  runtime::Text toName(runtime::fieldBytesOf(channels, header.ToName));
  require(toName == record.substr(kToNameOffset, kToNameWidth));
  require(formats::isAreafixRequest(toName) == expectedRequest(record));
  // The marker has to be judged before setField below overwrites that byte.
  require(formats::carriesProcessedMarker(runtime::fieldBytesOf(channels, header.AttributeLow)) ==
          (record[kAttributeLowOffset] == formats::kProcessedMarker));
  runtime::setField(channels, header.AttributeLow, runtime::byteText(formats::kProcessedMarker));
  runtime::putRecord(channels, kChannel, 1);
  // Closed before the file is read back, and because the next input opens the same channel number
  // in the same table.
  runtime::closeChannel(channels, kChannel);

  // The min keeps substr from throwing on a start past the end. A 200-byte input keeps its last 13
  // bytes; a 100-byte one adds nothing and grows to 187.
  std::string expected = record + std::string(bytes.substr(std::min(bytes.size(), record.size())));
  expected[kAttributeLowOffset] = static_cast<char>(formats::kProcessedMarker);
  require(scratchFileBytes("1.msg") == expected);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  std::string record = zeroFilledRecord(bytes);
  bool processed =
      expectedRequest(record) && record[kAttributeLowOffset] == formats::kProcessedMarker;
  // Takes the raw bytes, so short inputs must give the same answer as their padded record.
  require(formats::isProcessedRequest(bytes) == processed);
  fuzz::writeScratchFile("1.msg", bytes);
  markThroughChannel(bytes);
  return 0;
}
