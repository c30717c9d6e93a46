/*
 * Turns a failure code into its message text and into the exception that carries it, together with
 * the step where it arose. Running code passes its steps to markStep(), which only stores them in
 * file-wide variables; raiseFailure() reads them back through currentStep(), notes the code with
 * the trap and lets the trap's state choose between two exception types. The step is shared state
 * without a lock, and each mark replaces the one before.
 */
#include "runtime/failure.h"

#include <array>
#include <string>

#include "runtime/failure_trap.h"

namespace kordu::runtime {
namespace {

struct FailureTextRow {
  int code;
  std::string_view text;
};

// Codes without a row, such as 1 or 8, get the fallback of failureText(). The texts must stay
// string literals, because what() hands out their bare pointers.
constexpr std::array kFailureTexts{
    FailureTextRow{2, "Syntax error"},
    FailureTextRow{3, "RETURN without GOSUB"},
    FailureTextRow{4, "Out of DATA"},
    FailureTextRow{5, "Illegal function call"},
    FailureTextRow{6, "Overflow"},
    FailureTextRow{7, "Out of memory"},
    FailureTextRow{9, "Subscript out of range"},
    FailureTextRow{10, "Duplicate definition"},
    FailureTextRow{11, "Division by zero"},
    FailureTextRow{13, "Type mismatch"},
    FailureTextRow{14, "Out of string space"},
    FailureTextRow{16, "String formula too complex"},
    FailureTextRow{19, "No RESUME"},
    FailureTextRow{20, "RESUME without error"},
    FailureTextRow{24, "Device timeout"},
    FailureTextRow{25, "Device fault"},
    FailureTextRow{27, "Out of paper"},
    FailureTextRow{39, "CASE ELSE expected"},
    FailureTextRow{40, "Variable required"},
    FailureTextRow{50, "FIELD overflow"},
    FailureTextRow{51, "Internal error"},
    FailureTextRow{52, "Bad file name or number"},
    FailureTextRow{53, "File not found"},
    FailureTextRow{54, "Bad file mode"},
    FailureTextRow{55, "File already open"},
    FailureTextRow{56, "FIELD statement active"},
    FailureTextRow{57, "Device I/O error"},
    FailureTextRow{58, "File already exists"},
    FailureTextRow{59, "Bad record length"},
    FailureTextRow{61, "Disk full"},
    FailureTextRow{62, "Input past end of file"},
    FailureTextRow{63, "Bad record number"},
    FailureTextRow{64, "Bad file name"},
    FailureTextRow{67, "Too many files"},
    FailureTextRow{68, "Device unavailable"},
    FailureTextRow{69, "Communication-buffer overflow"},
    FailureTextRow{70, "Permission denied"},
    FailureTextRow{71, "Disk not ready"},
    FailureTextRow{72, "Disk-media error"},
    FailureTextRow{73, "Advanced feature unavailable"},
    FailureTextRow{74, "Rename across disks"},
    FailureTextRow{75, "Path/File access error"},
    FailureTextRow{76, "Path not found"},
    FailureTextRow{255, "Unprintable error"},
};

StepPosition g_currentStep;
// The source file of the step marked last. Its segment is folded only when a
// failure reads the step: steps are marked several times per message.
const char* g_currentStepFile = nullptr;

// FNV-1a folded to 16 bits: the same source file always gives the same segment.
std::uint16_t segmentOf(std::string_view fileName) {
  // Only the part after the last slash is hashed, so the directory a source file was built in does
  // not change its segment.
  auto slash = fileName.find_last_of('/');
  if (slash != std::string_view::npos) fileName.remove_prefix(slash + 1);
  std::uint32_t hash = 2166136261u;
  for (unsigned char c : fileName) {
    hash ^= c;
    hash *= 16777619u;
  }
  // Both halves count: 0x12345678 gives 0x1234 ^ 0x5678 = 0x444C.
  return static_cast<std::uint16_t>((hash >> 16) ^ (hash & 0xFFFFu));
}

}  // namespace

std::string_view failureText(FailureCode code) {
  for (const auto& row : kFailureTexts) {
    if (row.code == static_cast<int>(code)) return row.text;
  }
  return "Unprintable error";
}

void markStep(ReportLine line, const char* sourceFile, unsigned sourceLine) {
  g_currentStep.line = line;
  g_currentStepFile = sourceFile;
  g_currentStep.location.offset = static_cast<std::uint16_t>(sourceLine * 4u);
}

StepPosition currentStep() {
  // Before the first mark there is no file name to fold, and the segment keeps its initial value.
  if (g_currentStepFile != nullptr) g_currentStep.location.segment = segmentOf(g_currentStepFile);
  return g_currentStep;
}

const char* Failure::what() const noexcept {
  // data() ends in a zero byte here only because every text, the fallback included, is a literal.
  return failureText(code_).data();
}

void raiseFailure(FailureCode code) {
  noteFailure(code);
  Failure failure(code, currentStep());
  // Without an armed handler, or while one is running, the failure leaves as UnhandledFailure,
  // which runTrapped() passes on instead of calling the handler.
  if (!failureReachesHandler()) throw UnhandledFailure(failure);
  throw failure;
}

}  // namespace kordu::runtime
