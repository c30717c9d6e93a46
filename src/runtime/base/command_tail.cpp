#include "runtime/base/command_tail.h"

#include <algorithm>

namespace kordu::runtime {

// DOS hands a program the text behind its name, ended by a CR; here the
// arguments joined with single blanks stand for it.
Text commandTail(std::span<char* const> arguments) {
  Text tail;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    if (i > 0) tail += ' ';
    tail += arguments[i];
  }
  tail.resize(std::min(tail.find_first_of(std::string_view("\r\0", 2)), tail.size()));
  tail.erase(0, std::min(tail.find_first_not_of(' '), tail.size()));
  if (tail.size() > kMaxTextLength) tail.resize(kMaxTextLength);
  return upperCase(tail);
}

}  // namespace kordu::runtime
