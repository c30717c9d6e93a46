// The DOS name rules and the host lookup over any name. A name that passes
// has a canonical text that passes again unchanged; a name inside the
// scratch folder resolves to a host entry whose path, upper-cased, is that
// canonical text, and a search there finds only entries the folder holds.
#include <sys/stat.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "fuzz_scratch.h"
#include "runtime/dos/dos_path.h"
#include "runtime/dos/dos_wildcard.h"
#include "runtime/host/directory_entry_list.h"
#include "runtime/host/host_files.h"
#include "runtime/host/host_path_resolution.h"

namespace {

using namespace kordu::runtime;

void require(bool holds) {
  if (!holds) std::abort();
}

// Folders and files whose names meet in other letter cases, names that do not
// fit 8.3 and bytes beyond ASCII.
void makeScratchTree() {
  for (const char* folder : {"Fido/NetMail", "FIDO/Out", "fido", "long folder name"})
    std::filesystem::create_directories(kordu::fuzz::scratchFolder() / folder);
  for (const char* file :
       {"Fido/NetMail/12.msg", "Fido/NetMail/12.MSG", "Fido/NetMail/7.Msg", "FIDO/Out/1.msg",
        "long folder name/a b.txt", "ab.c", "x.y.z", "\xc4\xd6.msg", "fido/marked.dat"})
    kordu::fuzz::writeScratchFile(file, "");
}

std::string hostPathAsDosText(const std::string& hostPath) {
  std::string text = "C:" + hostPath;
  for (char& c : text) {
    if (c == '/') c = '\\';
  }
  return upperCase(text);
}

bool isInsideScratch(const DosPath& path) {
  static const std::string scratch = upperCase(kordu::fuzz::scratchDosName(""));
  return path.canonical.starts_with(scratch);
}

void checkCanonicalText(const DosPath& path) {
  const Text& canonical = path.canonical;
  // Any drive letter passes the rules; only C: exists when the name is used.
  require(canonical.size() <= kMaxCanonicalPathLength && canonical.substr(1, 2) == ":\\");
  require(canonical[0] == path.drive && canonical == upperCase(canonical));
  std::string_view afterDrive = std::string_view(canonical).substr(2);
  require(afterDrive.find("\\.") == Text::npos && afterDrive.find("\\\\") == Text::npos);
  require(afterDrive.find_first_of("\"+,:;<=>[]|/") == Text::npos);
  for (char c : afterDrive)
    require(static_cast<unsigned char>(c) >= 0x20);
  DosPathResult again = kordu::fuzz::scratchRun().names.check(canonical);
  require(again.refusal == FailureCode::none && again.path.canonical == canonical);
}

bool lastHasWildcards(const DosPath& path) {
  return !path.components.empty() && path.components.back().find_first_of("*?") != Text::npos;
}

void checkResolution(const DosPath& path) {
  HostPath found = kordu::fuzz::scratchRun().host.resolve(path);
  if (found.error == DosError::none) {
    struct stat facts;
    require(::stat(found.path.c_str(), &facts) == 0);
    if (!path.hasWildcards) require(hostPathAsDosText(found.path) == path.canonical);
  }
  DirectoryMatches matches =
      kordu::fuzz::scratchRun().host.findMatches(path, MatchKind::filesAndDirectories);
  require((matches.error == DosError::none) == !matches.entries.empty());
  for (const DirectoryEntry& entry : matches.entries) {
    require(entry.hostName.find('/') == Text::npos);
    if (lastHasWildcards(path)) {
      std::optional<ShortNameFields> fields = shortNameOf(entry.hostName);
      require(fields && DosPattern(path.components.back()).matches(*fields));
    } else {
      require(upperCase(entry.hostName) == upperCase(path.components.back()));
    }
  }
}

}  // namespace

// Relative names resolve against the scratch folder.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  makeScratchTree();
  std::filesystem::current_path(kordu::fuzz::scratchFolder());
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view name(reinterpret_cast<const char*>(data), size);
  kordu::fuzz::scratchRun().host.forget();
  DosPathResult result = kordu::fuzz::scratchRun().names.check(name);
  if (result.refusal != FailureCode::none) {
    require(result.refusal == FailureCode::badFileName ||
            result.refusal == FailureCode::deviceUnavailable);
    return 0;
  }
  checkCanonicalText(result.path);
  if (isInsideScratch(result.path)) checkResolution(result.path);
  return 0;
}
