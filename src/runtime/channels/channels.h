// Numbered file channels, file deletion and the command interpreter: the
// program's only way to files and other programs.
//
// Channels 1 to 255, each opened for line input, line append or record
// access. Every file name goes through the DOS name rules (dos_path.h) and is
// resolved onto the host by the host layer (host_files.h). Every failure is
// raised with its failure code.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "runtime/base/text.h"

namespace kordu::runtime {

inline constexpr int kLastChannel = 255;

// Opens an existing file for line input. A missing file gives 53 and is not
// created.
void openInput(const Text& fileName, int channel);

// Opens a file for record access, creating it empty when it is missing. A
// file that may not be written is opened for reading only.
void openRandom(const Text& fileName, int channel, int recordLength);

// Opens a file for line append, creating it when it is missing; writing
// starts at the first 1Ah in its last 128 bytes, or at its end.
void openAppend(const Text& fileName, int channel);

// The next line of a line input channel: up to a CR (a LF right after it
// belongs to the line end), NUL bytes dropped. 62 when no data is left.
Text readLine(int channel);

// Whether a line input channel has no more data.
bool atEnd(int channel);

// Writes `text` and CR LF to a line append channel.
void printLine(int channel, const Text& text);

// A field laid over the record buffer of a record channel.
struct Field {
  int channel = 0;
  int offset = 0;
  int width = 0;
};

// Lays fields of the given widths one after the other over the channel's
// record buffer, replacing any earlier layout.
std::vector<Field> defineFields(int channel, std::span<const int> widths);

// The bytes of the record buffer under `field`, exactly its width.
Text fieldValue(const Field& field);

// Stores `text` left-justified into the field, blank-filled or cut.
void setField(const Field& field, const Text& text);

// Reads record `recordNumber` (from 1) into the record buffer, zero-filling
// what the file does not hold.
void getRecord(int channel, std::int32_t recordNumber);

// Writes the whole record buffer as record `recordNumber`.
void putRecord(int channel, std::int32_t recordNumber);

// Writes what is pending and closes; a channel that is not open is passed
// over. The channel is closed even when writing out fails.
void closeChannel(int channel);

bool channelIsOpen(int channel);

// Deletes every file that matches `fileName` (wildcards allowed in its last
// component). 53 when nothing matches.
void killFiles(const Text& fileName);

// As killFiles(), but a name that matches nothing (or whose folder does not
// exist) is no failure: returns false and deletes nothing.
bool killFilesIfPresent(const Text& fileName);

// Closes every channel without writing anything out; for tests.
void resetChannels();

}  // namespace kordu::runtime
