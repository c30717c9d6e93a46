// Finds the host entries that DOS paths name.
//
// C: is the host root. Each component is looked up case-insensitively: the
// caller's spelling first, then the upper-cased one, then the one entry whose
// upper-cased name matches (the first in byte order when several do). The
// first two are tried by their names; only the third reads the folder, into
// a FolderIndex of its mixed-case names, and tries the lower-cased spelling
// when none of them matches. Since the folders are resolved one after the
// other, a missing folder on the way (pathNotFound) is told from a missing
// last component (fileNotFound) without probing afterwards.
//
// Resolved folders are remembered for the run, each with a descriptor
// (O_PATH, close-on-exec) that the names inside it are opened, examined and
// deleted through, so that a name is looked for in the folder that was
// resolved, whatever another program does to the path that led there. What
// the program creates and deletes itself keeps the remembered folders up to
// date; forget() drops them and closes the descriptors. After every command,
// since another program may change the folders, distrust() drops the folders
// and keeps the index of mixed-case names only as a hint, which each lookup
// confirms and which is read afresh at most once when it does not.
// Between two commands a folder that another program renames or replaces
// therefore stays the one the name stood for when it was resolved.
#pragma once

#include <fcntl.h>

#include <map>
#include <string>

#include "runtime/dos/dos_path.h"
#include "runtime/host/errno_to_dos_error.h"
#include "runtime/host/folder_index.h"
#include "runtime/host/host_files.h"

namespace kordu::runtime {

struct HostLookup {
  DosError error = DosError::none;
  // Of the entry found; the resolver's own text, valid until it forgets the
  // folder.
  std::string_view hostPath;
  // A folder found by resolveFolder(): its descriptor, which stays the
  // resolver's; AT_FDCWD when it holds none (the root).
  int folderHandle = AT_FDCWD;
  int hostErrno = 0;  // behind `error`: ENOENT, ENOTDIR, ...
};

// Tries one host name for a lookup: `name` inside the folder that `atFolder`
// is a descriptor of, or a whole host path when `atFolder` is AT_FDCWD, as
// the *at() system calls take them. tryName() returns 0 when the name stands
// for the entry sought (the probe keeps whatever it opened or learned of
// it), else the errno; only ENOENT makes the lookup try the next spelling.
class HostProbe {
 public:
  virtual ~HostProbe() = default;
  virtual int tryName(int atFolder, const char* name) = 0;
};

class HostPathResolver {
 public:
  // The host folder that holds the last component of `path`: "/" for a file
  // in the root, "/fido/netmail" for C:\FIDO\NETMAIL\12.MSG. pathNotFound
  // for a folder that does not exist, on a drive that does not exist, or a
  // component on the way that is no folder.
  HostLookup resolveFolder(const DosPath& path);

  // Looks `component` up in `folder` (as resolveFolder() found it), probing
  // each spelling in turn. The host name of the entry found goes into
  // `name`, which the caller joins to the folder's path only when it needs
  // the whole path. When the lookup fails, `name` holds the last spelling
  // tried and the status the errno that ended the lookup.
  HostStatus lookUp(const HostLookup& folder, std::string_view component, NamePart part,
                    HostProbe& probe, Text& name);

  // The program created or deleted `hostName` in the folder of `path`.
  void noteCreated(const DosPath& path, std::string_view hostFolder, std::string_view hostName);
  void noteRemoved(const DosPath& path, std::string_view hostFolder, std::string_view hostName);

  // Forgets every folder and the index.
  void forget();
  // Forgets every folder and keeps the index as a hint (FolderIndex::
  // keepAsHint()): another program may have changed the folders. A lookup
  // that the hint answers is confirmed by its probe; a hint that knows no
  // match, or names an entry that is gone, has the folder read afresh, so
  // that it is read at most once after each distrust() and a name is
  // missing only when the fresh index misses it too.
  void distrust();

  // The index that the last step of a lookup reads. A search that reads a
  // whole folder anyway fills it on the way (FolderIndex::begin()), so that
  // a lookup in that folder afterwards reads nothing of its own.
  FolderIndex& folderIndex() { return index_; }

  HostPathResolver() = default;
  HostPathResolver(const HostPathResolver&) = delete;
  HostPathResolver& operator=(const HostPathResolver&) = delete;
  ~HostPathResolver();

 private:
  struct KnownFolder {
    std::string hostPath;
    int handle = -1;  // opened when the folder is first asked for itself
  };
  using KnownFolders = std::map<Text, KnownFolder, std::less<>>;
  HostLookup resolveUnknownFolder(const DosPath& path, std::string_view key);
  HostLookup lookedUp(KnownFolder& known);
  void drop(KnownFolders::iterator first, KnownFolders::iterator last);
  HostLookup walkFolders(const DosPath& path, std::size_t count);
  void forgetFoldersNamed(const DosPath& path, std::string_view hostName);
  std::optional<Text> firstCaseInsensitiveMatch(std::string_view hostFolder,
                                                std::string_view component, const Text& upper);
  const FolderIndex& indexOf(std::string_view hostFolder, std::string_view component,
                             std::string_view upper);

  KnownFolders folders_;  // by canonical folder text
  // The folder that resolveFolder() found last, or folders_.end().
  KnownFolders::iterator recent_ = folders_.end();
  FolderIndex index_;
  Text keyBuffer_;  // forgetFoldersNamed()'s
};

// "/a" and "b" give "/a/b"; "/" and "b" give "/b".
std::string joinHostPath(std::string_view folder, std::string_view name);

}  // namespace kordu::runtime
