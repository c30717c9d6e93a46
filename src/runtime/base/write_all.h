// Writing a whole buffer to a descriptor.
#pragma once

#include <string_view>

namespace kordu::runtime {

// Writes all of `bytes` to `fd`, going on after interruptions and partial
// writes; false when the descriptor refuses the rest. Async-signal-safe: the
// exit guard's signal handler writes with it.
bool writeAll(int fd, std::string_view bytes);

}  // namespace kordu::runtime
