/*
 * Pins down how a DOS error turns into a failure code, which depends on what the program was doing
 * when the error came. One table holds a row per error, and the loop puts each row through five
 * translating functions, one of them called twice, comparing every answer with its column. The
 * functions are called with nothing but the error and, for opening, a flag, so the rows can stand
 * in any order.
 */
#include <gtest/gtest.h>

#include "runtime/channels/dos_error_to_failure.h"

namespace kordu::runtime {
namespace {

using Code = FailureCode;

// Every DOS error that the host layer reports, and the failure code it
// becomes in each kind of operation.
TEST(DosErrorToFailure, EveryDosErrorGivesItsCodeInEachOperation) {
  struct Case {
    DosError error;
    // Code::none here means the error is no condition of its own, so the operation decides the
    // code. Any other value overrides the operation: in such a row the remaining five columns
    // repeat it.
    Code condition;
    Code transfer;
    // Opening has two columns because openingFailure takes a flag. They differ for fileNotFound,
    // tooManyOpenFiles and cannotMakeDirectoryEntry, where line input gets fileNotFound and other
    // openings get pathFileAccessError.
    Code openingForLineInput;
    Code openingOtherwise;
    Code creation;
    Code deletion;
  };
  // Values are matched to the fields by position, and the last six share one type, so two swapped
  // codes still compile. For example, cannotMakeDirectoryEntry gives none, then diskFull for a
  // transfer, tooManyFiles for a creation and fileNotFound for a deletion. The table is written by
  // hand: a new DosError is tested once it has a row here.
  const Case cases[] = {
      {DosError::fileNotFound, Code::none, Code::pathFileAccessError, Code::fileNotFound,
       Code::pathFileAccessError, Code::pathFileAccessError, Code::fileNotFound},
      {DosError::pathNotFound, Code::none, Code::pathFileAccessError, Code::pathNotFound,
       Code::pathNotFound, Code::pathFileAccessError, Code::fileNotFound},
      {DosError::tooManyOpenFiles, Code::none, Code::pathFileAccessError, Code::fileNotFound,
       Code::pathFileAccessError, Code::pathFileAccessError, Code::fileNotFound},
      {DosError::accessDenied, Code::none, Code::pathFileAccessError, Code::pathFileAccessError,
       Code::pathFileAccessError, Code::pathFileAccessError, Code::pathFileAccessError},
      {DosError::insufficientMemory, Code::outOfMemory, Code::outOfMemory, Code::outOfMemory,
       Code::outOfMemory, Code::outOfMemory, Code::outOfMemory},
      {DosError::writeProtected, Code::permissionDenied, Code::permissionDenied,
       Code::permissionDenied, Code::permissionDenied, Code::permissionDenied,
       Code::permissionDenied},
      {DosError::unknownUnit, Code::deviceUnavailable, Code::deviceUnavailable,
       Code::deviceUnavailable, Code::deviceUnavailable, Code::deviceUnavailable,
       Code::deviceUnavailable},
      {DosError::driveNotReady, Code::diskNotReady, Code::diskNotReady, Code::diskNotReady,
       Code::diskNotReady, Code::diskNotReady, Code::diskNotReady},
      {DosError::dataError, Code::diskMediaError, Code::diskMediaError, Code::diskMediaError,
       Code::diskMediaError, Code::diskMediaError, Code::diskMediaError},
      {DosError::sectorNotFound, Code::diskMediaError, Code::diskMediaError, Code::diskMediaError,
       Code::diskMediaError, Code::diskMediaError, Code::diskMediaError},
      {DosError::outOfPaper, Code::outOfPaper, Code::outOfPaper, Code::outOfPaper, Code::outOfPaper,
       Code::outOfPaper, Code::outOfPaper},
      {DosError::writeFault, Code::deviceFault, Code::deviceFault, Code::deviceFault,
       Code::deviceFault, Code::deviceFault, Code::deviceFault},
      {DosError::readFault, Code::deviceIoError, Code::deviceIoError, Code::deviceIoError,
       Code::deviceIoError, Code::deviceIoError, Code::deviceIoError},
      {DosError::generalFailure, Code::deviceIoError, Code::deviceIoError, Code::deviceIoError,
       Code::deviceIoError, Code::deviceIoError, Code::deviceIoError},
      {DosError::sharingViolation, Code::permissionDenied, Code::permissionDenied,
       Code::permissionDenied, Code::permissionDenied, Code::permissionDenied,
       Code::permissionDenied},
      {DosError::lockViolation, Code::permissionDenied, Code::permissionDenied,
       Code::permissionDenied, Code::permissionDenied, Code::permissionDenied,
       Code::permissionDenied},
      {DosError::cannotMakeDirectoryEntry, Code::none, Code::diskFull, Code::fileNotFound,
       Code::pathFileAccessError, Code::tooManyFiles, Code::fileNotFound},
  };
  for (const Case& c : cases) {
    // The trace shows the error's number, which finds the failing row.
    SCOPED_TRACE(static_cast<int>(c.error));
    EXPECT_EQ(conditionFailure(c.error), c.condition);
    EXPECT_EQ(transferFailure(c.error), c.transfer);
    // The flag true selects line input, false every other way of opening.
    EXPECT_EQ(openingFailure(c.error, true), c.openingForLineInput);
    EXPECT_EQ(openingFailure(c.error, false), c.openingOtherwise);
    EXPECT_EQ(creationFailure(c.error), c.creation);
    EXPECT_EQ(deletionFailure(c.error), c.deletion);
  }
}

}  // namespace
}  // namespace kordu::runtime
