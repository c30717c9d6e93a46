/*
 * Turns host errors into failure codes, with one function for each operation that can fail. They
 * share conditionFailure(), whose none means that the error is no general condition and the
 * operation picks its own code. Callers test for DosError::none first, since the operation
 * functions would turn even that into a failure.
 */
#include "runtime/channels/dos_error_to_failure.h"

namespace kordu::runtime {

FailureCode conditionFailure(DosError error) {
  switch (error) {
    case DosError::sharingViolation:
    case DosError::lockViolation:
    case DosError::writeProtected:
      return FailureCode::permissionDenied;
    case DosError::unknownUnit:
      return FailureCode::deviceUnavailable;
    case DosError::outOfPaper:
      return FailureCode::outOfPaper;
    case DosError::writeFault:
      return FailureCode::deviceFault;
    case DosError::driveNotReady:
      return FailureCode::diskNotReady;
    case DosError::dataError:
    case DosError::sectorNotFound:
      return FailureCode::diskMediaError;
    case DosError::readFault:
    case DosError::generalFailure:
      return FailureCode::deviceIoError;
    case DosError::insufficientMemory:
      return FailureCode::outOfMemory;
    default:
      return FailureCode::none;
  }
}

FailureCode transferFailure(DosError error) {
  FailureCode condition = conditionFailure(error);
  if (condition != FailureCode::none) return condition;
  // The same error means a full disk here but too many files in creationFailure().
  if (error == DosError::cannotMakeDirectoryEntry) return FailureCode::diskFull;
  return FailureCode::pathFileAccessError;
}

FailureCode openingFailure(DosError error, bool forLineInput) {
  if (error == DosError::pathNotFound) return FailureCode::pathNotFound;
  FailureCode condition = conditionFailure(error);
  if (condition != FailureCode::none) return condition;
  // For a missing file, line input passes this test and gets fileNotFound, while the other
  // openings get pathFileAccessError. A refused access gives pathFileAccessError in both cases.
  if (error == DosError::accessDenied || !forLineInput) return FailureCode::pathFileAccessError;
  return FailureCode::fileNotFound;
}

FailureCode creationFailure(DosError error) {
  if (error == DosError::cannotMakeDirectoryEntry) return FailureCode::tooManyFiles;
  FailureCode condition = conditionFailure(error);
  return condition != FailureCode::none ? condition : FailureCode::pathFileAccessError;
}

FailureCode deletionFailure(DosError error) {
  if (error == DosError::accessDenied) return FailureCode::pathFileAccessError;
  FailureCode condition = conditionFailure(error);
  // Whatever is neither a refusal nor a condition counts as a file that is not there, so
  // pathNotFound gives fileNotFound here, unlike in openingFailure().
  return condition != FailureCode::none ? condition : FailureCode::fileNotFound;
}

}  // namespace kordu::runtime
