// "--help" and "--version": how a person on a POSIX host asks a program what
// it is. Both programs answer them the same way and touch nothing else.
#pragma once

#include <optional>
#include <string_view>

namespace kordu::runtime {

enum class InfoRequest { usage, version };

// What a word that is already upper-cased asks for: "--HELP", "-H" or "/?"
// the usage text, "--VERSION" the version; absent for any other word.
std::optional<InfoRequest> infoRequestOfWord(std::string_view upperCasedWord);

// Writes the answer to standard output, all of it.
void writeInfo(std::string_view text);

}  // namespace kordu::runtime
