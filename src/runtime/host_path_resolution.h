// Finds the host entries that DOS paths name.
//
// C: is the host root. Each component is looked up case-insensitively: the
// caller's spelling first, then the upper-cased one, then the one entry whose
// upper-cased name matches (the first in byte order when several do). The
// first two are single system calls; only the third lists the folder, once,
// into a FolderIndex of its mixed-case names, and tries the lower-cased
// spelling when none of them matches. Since the folders are resolved one after the other, a
// missing folder on the way (pathNotFound) is told from a missing last
// component (fileNotFound) without probing afterwards.
//
// Resolved folders are remembered for the run. What the program creates and
// deletes itself updates that memory; forget() drops it, which the program
// does after every command, since another program may change the folders.
#pragma once

#include <functional>
#include <map>
#include <string>

#include "runtime/dos_path.h"
#include "runtime/folder_index.h"
#include "runtime/host_errors.h"

namespace kordu::runtime {

struct HostLookup {
  DosError error = DosError::none;
  std::string hostPath;  // of the entry found
};

// Tries one host path: returns 0 when it stands for the entry sought
// (keeping whatever it opened), else the errno. Only ENOENT makes the lookup
// try the next spelling.
using HostProbe = std::function<int(const std::string& hostPath)>;

class HostPathResolver {
 public:
  // The host folder that holds the last component of `path`: "/" for a file
  // in the root, "/fido/netmail" for C:\FIDO\NETMAIL\12.MSG. pathNotFound
  // for a folder that does not exist, on a drive that does not exist, or a
  // component on the way that is no folder.
  HostLookup resolveFolder(const DosPath& path);

  // Looks `component` up in `hostFolder`, probing each spelling in turn.
  HostLookup lookUp(const std::string& hostFolder, std::string_view component, NamePart part,
                    const HostProbe& probe);

  // The program created or deleted `hostName` in the folder of `path`.
  void noteCreated(const DosPath& path, const std::string& hostFolder, std::string_view hostName);
  void noteRemoved(const DosPath& path, const std::string& hostFolder, std::string_view hostName);

  void forget();

 private:
  HostLookup walkFolders(const DosPath& path, std::size_t count);
  void forgetFoldersNamed(const DosPath& path, std::string_view hostName);
  std::optional<Text> firstCaseInsensitiveMatch(const std::string& hostFolder,
                                                std::string_view component, const Text& upper);
  const FolderIndex& indexOf(const std::string& hostFolder);

  std::map<Text, std::string, std::less<>> folders_;  // canonical folder text -> host path
  FolderIndex index_;
};

// "/a" and "b" give "/a/b"; "/" and "b" give "/b".
std::string joinHostPath(const std::string& folder, std::string_view name);

}  // namespace kordu::runtime
