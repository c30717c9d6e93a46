/*
 * Matches whole words in upper case only, so "--help" as typed finds nothing until it is
 * upper-cased, and writes answers to the descriptor of standard output.
 */
#include "runtime/base/info_request.h"

#include <unistd.h>

#include "runtime/base/write_all.h"

namespace kordu::runtime {

std::optional<InfoRequest> infoRequestOfWord(std::string_view upperCasedWord) {
  if (upperCasedWord == "--HELP" || upperCasedWord == "-H" || upperCasedWord == "/?")
    return InfoRequest::usage;
  if (upperCasedWord == "--VERSION") return InfoRequest::version;
  return std::nullopt;
}

void writeInfo(std::string_view text) {
  writeAll(STDOUT_FILENO, text);
}

}  // namespace kordu::runtime
