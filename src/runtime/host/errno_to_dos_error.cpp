/*
 * Translates host errno values into DOS errors through one switch, optionally keeping the errno
 * beside the result.
 */
#include "runtime/host/errno_to_dos_error.h"

#include <cerrno>

namespace kordu::runtime {

DosError dosErrorOf(int errnoValue, NamePart part) {
  switch (errnoValue) {
    case 0:
      return DosError::none;
    // Only these two depend on `part`: for "netmail/12.msg", a missing "netmail" gives
    // pathNotFound, a missing "12.msg" fileNotFound.
    case ENOENT:
    case ENAMETOOLONG:
      return part == NamePart::lastComponent ? DosError::fileNotFound : DosError::pathNotFound;
    case ENOTDIR:
    case ELOOP:
      return DosError::pathNotFound;
    case EMFILE:
    case ENFILE:
      return DosError::tooManyOpenFiles;
    case EACCES:
    case EPERM:
    case EISDIR:
    case EBADF:
      return DosError::accessDenied;
    case ENOMEM:
      return DosError::insufficientMemory;
    case EROFS:
      return DosError::writeProtected;
    case ENOSPC:
    case EDQUOT:
      return DosError::cannotMakeDirectoryEntry;
    case EIO:
      return DosError::generalFailure;
    case EAGAIN:
    case EBUSY:
    case ETXTBSY:
      return DosError::sharingViolation;
    case ENXIO:
    case ENODEV:
      return DosError::unknownUnit;
    case ENOMEDIUM:
      return DosError::driveNotReady;
    // A value without a case still becomes an error, so an unlisted failure is never reported as
    // none.
    default:
      return DosError::accessDenied;
  }
}

HostStatus hostStatusOf(int errnoValue) {
  // `part` keeps its default, so ENOENT becomes fileNotFound here.
  return {dosErrorOf(errnoValue), errnoValue};
}

}  // namespace kordu::runtime
