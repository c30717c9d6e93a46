// The title line that both modes show on row 1.
#pragma once

#include <string_view>

#include "runtime/screen/console.h"

namespace kordu::common {

// 77 characters: 14 blanks, the product line, the author (15), 2 blanks, the
// author's node address (9), 8 blanks.
extern const std::string_view TitleLine;

// Yellow on blue at row 1, column 1. Leaves the colour yellow on blue and the
// cursor at row 2, column 1.
void showTitle(runtime::Console& screen);

}  // namespace kordu::common
