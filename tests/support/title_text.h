// The title line that both modes show on row 1, as the tests expect it.
#pragma once

#include <string_view>

namespace kordu::testing {

// Byte for byte: 14 blanks, the product line, the author, the node address,
// 8 blanks; 77 characters.
inline constexpr std::string_view kTitleLine =
    "              Quorvane / Areafix  Patch by kordu project    2:5099/42        ";
static_assert(kTitleLine.size() == 77);

}  // namespace kordu::testing
