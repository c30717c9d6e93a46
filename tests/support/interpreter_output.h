// What kordu-command writes, as tests read it: the lines of a listing and
// the line that gives the host's reason for a failed output file.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace kordu::testing {

// The lines of `text` without their line ends; a line that does not end in
// CR LF fails the test.
std::vector<std::string> crlfLinesOf(std::string_view text);

// The line after "File creation error" or an incomplete-listing line:
// "/tmp/kordu-test-x/net/msg.txt: REASON" and CR LF, the file `name` in
// `folder` as the host names it. Empty when `reason` is nullptr: a host that
// told no reason gets no such line.
std::string hostReasonLine(const std::filesystem::path& folder, const std::string& name,
                           const char* reason);

}  // namespace kordu::testing
