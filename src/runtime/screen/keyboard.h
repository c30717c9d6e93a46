// The terminal's input side: the key wait and the cursor position query.
#pragma once

#include <optional>
#include <string_view>

#include "runtime/screen/screen_model.h"

namespace kordu::runtime {

// Discards the keys typed ahead, waits for one keystroke without echoing it
// and puts the terminal's modes back. Returns at once when `fd` is not a
// terminal or the terminal goes away.
void waitForKeystroke(int fd);

// Asks the controlling terminal where its cursor stands (ESC [ 6 n); nullopt
// when there is none or it does not answer within `timeoutMs`.
std::optional<CursorPosition> askCursorPosition(int timeoutMs);

// The position in the last complete cursor report (ESC [ row ; column R) in
// `answer`, which may hold typed keys around it.
std::optional<CursorPosition> parseCursorReport(std::string_view answer);

}  // namespace kordu::runtime
