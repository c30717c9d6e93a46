/*
 * Turns failure codes into texts by searching a constant table, and raises failures as exceptions.
 * failureText() is the one place that reads the table; Failure::what() goes through it, so both
 * give the same wording for a code.
 */
#include "runtime/base/failure.h"

#include <array>
#include <string>

namespace kordu::runtime {
namespace {

// `code` is a plain int because the table also holds numbers that FailureCode doesn't name, such
// as 6 and 11.
struct FailureTextRow {
  int code;
  std::string_view text;
};

// A plain array: GCC keeps a std::array of these in writable data.
constexpr FailureTextRow kFailureTexts[] = {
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

}  // namespace

std::string_view failureText(FailureCode code) {
  for (const auto& row : kFailureTexts) {
    if (row.code == static_cast<int>(code)) return row.text;
  }
  // Reached by a code without a row, such as 8, and also by FailureCode::none, so getting a text
  // here doesn't prove that something failed.
  return "Unprintable error";
}

const char* Failure::what() const noexcept {
  // data() works as a C string only because each text is a whole literal with its closing NUL; a
  // view cut from a longer text would run on past its end.
  return failureText(code_).data();
}

void raiseFailure(FailureCode code) {
  // The position keeps its default here, line none at 0000:0000.
  throw Failure(code);
}

}  // namespace kordu::runtime
