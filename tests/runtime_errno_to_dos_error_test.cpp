#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

#include "runtime/host/errno_to_dos_error.h"

namespace kordu::runtime {
namespace {

// Every errno that the host layer maps, and one that it does not, with the
// DOS error for a missing last component and for a folder on the way.
TEST(ErrnoToDosError, EveryMappedErrnoGivesItsDosError) {
  struct Case {
    int hostErrno;
    DosError lastComponent;
    DosError folderOnTheWay;
  };
  const Case cases[] = {
      {0, DosError::none, DosError::none},
      {ENOENT, DosError::fileNotFound, DosError::pathNotFound},
      {ENAMETOOLONG, DosError::fileNotFound, DosError::pathNotFound},
      {ENOTDIR, DosError::pathNotFound, DosError::pathNotFound},
      {ELOOP, DosError::pathNotFound, DosError::pathNotFound},
      {EMFILE, DosError::tooManyOpenFiles, DosError::tooManyOpenFiles},
      {ENFILE, DosError::tooManyOpenFiles, DosError::tooManyOpenFiles},
      {EACCES, DosError::accessDenied, DosError::accessDenied},
      {EPERM, DosError::accessDenied, DosError::accessDenied},
      {EISDIR, DosError::accessDenied, DosError::accessDenied},
      {EBADF, DosError::accessDenied, DosError::accessDenied},
      {ENOMEM, DosError::insufficientMemory, DosError::insufficientMemory},
      {EROFS, DosError::writeProtected, DosError::writeProtected},
      {ENOSPC, DosError::cannotMakeDirectoryEntry, DosError::cannotMakeDirectoryEntry},
      {EDQUOT, DosError::cannotMakeDirectoryEntry, DosError::cannotMakeDirectoryEntry},
      {EIO, DosError::generalFailure, DosError::generalFailure},
      {EAGAIN, DosError::sharingViolation, DosError::sharingViolation},
      {EBUSY, DosError::sharingViolation, DosError::sharingViolation},
      {ETXTBSY, DosError::sharingViolation, DosError::sharingViolation},
      {ENXIO, DosError::unknownUnit, DosError::unknownUnit},
      {ENODEV, DosError::unknownUnit, DosError::unknownUnit},
      {ENOMEDIUM, DosError::driveNotReady, DosError::driveNotReady},
      // A write turns a file too large into a short write before it gets
      // here; anything else meets it as a refusal, as any errno not mapped.
      {EFBIG, DosError::accessDenied, DosError::accessDenied},
      {EINVAL, DosError::accessDenied, DosError::accessDenied},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.hostErrno == 0 ? "0" : std::strerror(c.hostErrno));
    EXPECT_EQ(dosErrorOf(c.hostErrno), c.lastComponent);
    EXPECT_EQ(dosErrorOf(c.hostErrno, NamePart::lastComponent), c.lastComponent);
    EXPECT_EQ(dosErrorOf(c.hostErrno, NamePart::folderOnTheWay), c.folderOnTheWay);
    HostStatus status = hostStatusOf(c.hostErrno);
    EXPECT_EQ(status.error, c.lastComponent);
    EXPECT_EQ(status.hostErrno, c.hostErrno);
  }
}

}  // namespace
}  // namespace kordu::runtime
