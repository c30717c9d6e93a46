/*
 * Cuts interpreter output at CR LF and builds the expected reason line for comparison.
 */
#include "support/interpreter_output.h"

#include <gtest/gtest.h>

namespace kordu::testing {

std::vector<std::string> crlfLinesOf(std::string_view text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find("\r\n", start);
    // EXPECT rather than ASSERT, which cannot be used in a function returning a value; "a\r\nb"
    // fails the test and returns only "a".
    EXPECT_NE(end, std::string_view::npos) << "unterminated line: " << text.substr(start);
    if (end == std::string_view::npos) break;
    lines.emplace_back(text.substr(start, end - start));
    start = end + 2;
  }
  return lines;
}

std::string hostReasonLine(const std::filesystem::path& folder, const std::string& name,
                           const char* reason) {
  if (reason == nullptr) return "";
  return (std::filesystem::canonical(folder) / name).string() + ": " + reason + "\r\n";
}

}  // namespace kordu::testing
