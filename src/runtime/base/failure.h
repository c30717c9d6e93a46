// Failure codes, their texts, and the exception that carries a raised failure.
//
// Every operation that can fail raises a failure with raiseFailure(); it never
// returns a failure to its caller. The failure trap (failure_trap.h) decides
// what follows.
#pragma once

#include <cstdint>
#include <exception>
#include <string_view>

namespace kordu::runtime {

// The codes the program raises, numbered as the failure-text table numbers
// them. Any value 1 to 255 may be carried; one without a text is reported as
// "Unprintable error".
enum class FailureCode : int {
  none = 0,
  illegalFunctionCall = 5,
  outOfMemory = 7,
  typeMismatch = 13,
  outOfStringSpace = 14,
  resumeWithoutError = 20,
  deviceTimeout = 24,
  deviceFault = 25,
  outOfPaper = 27,
  fieldOverflow = 50,
  badFileNameOrNumber = 52,
  fileNotFound = 53,
  badFileMode = 54,
  fileAlreadyOpen = 55,
  deviceIoError = 57,
  diskFull = 61,
  inputPastEndOfFile = 62,
  badRecordNumber = 63,
  badFileName = 64,
  tooManyFiles = 67,
  deviceUnavailable = 68,
  permissionDenied = 70,
  diskNotReady = 71,
  diskMediaError = 72,
  pathFileAccessError = 75,
  pathNotFound = 76,
  unprintableError = 255,
};

// The text of a code from the failure-text table; "Unprintable error" for a
// code without a row.
std::string_view failureText(FailureCode code);

// The report line number of a stretch of the program's steps.
enum class ReportLine : int { none = 0, line55 = 55, line58 = 58, line89 = 89 };

// A fixed identification of one step, shown as SSSS:OOOO in the report.
struct CodeLocation {
  std::uint16_t segment = 0;
  std::uint16_t offset = 0;
};

struct StepPosition {
  ReportLine line = ReportLine::none;
  CodeLocation location;
};

// A raised failure. Only raiseFailure() throws it.
class Failure : public std::exception {
 public:
  explicit Failure(FailureCode code, StepPosition position = {})
      : code_(code), position_(position) {}

  FailureCode code() const { return code_; }
  const StepPosition& position() const { return position_; }
  const char* what() const noexcept override;

 private:
  FailureCode code_;
  StepPosition position_;
};

// Signals a failure: unwinds to the failure trap, which records the code as
// the last failure and the failing step's position. Never returns.
[[noreturn]] void raiseFailure(FailureCode code);

}  // namespace kordu::runtime
