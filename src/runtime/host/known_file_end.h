// The last bytes of a file as the program's own reads and writes show them.
//
// A program that alone writes a file (the processed list, in the folder the
// run holds locked) and opens it again and again to append knows its end
// from what it read and wrote there: the layer can then answer a read of
// that end from memory. The model holds the file's last bytes, up to
// kTailBytes of them, as one run that always ends at the file's end; the
// caller keeps the file's size and hands it in.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace kordu::runtime {

class KnownFileEnd {
 public:
  // As much as an appending looks back for its end-of-text mark.
  static constexpr std::size_t kTailBytes = 128;

  void forget() { length_ = 0; }

  // `bytes` were read at `position` from a file of `size` bytes.
  void noteRead(std::uint64_t position, std::span<const char> bytes, std::uint64_t size);
  // `bytes` were written at `position` into a file of `sizeBefore` bytes.
  void noteWrite(std::uint64_t position, std::span<const char> bytes, std::uint64_t sizeBefore);

  // Reads at `position` of a file of `size` bytes from memory, as much as a
  // read of the file would give; false when the model does not hold every
  // byte asked for up to the end.
  bool read(std::uint64_t position, std::span<char> into, std::uint64_t size,
            std::size_t& count) const;

 private:
  std::size_t length_ = 0;  // the file's last length_ bytes are known
  std::array<char, kTailBytes> tail_{};
};

}  // namespace kordu::runtime
