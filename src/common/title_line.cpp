#include "common/title_line.h"

#include "runtime/screen/console.h"

namespace kordu::common {
namespace {

constexpr std::string_view kTitleLine =
    "              "                 // 14 blanks
    "Quorvane / Areafix  Patch by "  // the product line
    "kordu project  "                // the author, 15
    "  "                             //
    "2:5099/42"                      // the author's node address, 9
    "        ";                      // 8 blanks
static_assert(kTitleLine.size() == 77);

}  // namespace

const std::string_view TitleLine = kTitleLine;

void showTitle(runtime::Console& screen) {
  screen.setColour(runtime::colour::yellow, runtime::colour::blue);
  screen.locate(1, 1);
  screen.printLine(TitleLine);
}

}  // namespace kordu::common
