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

void showTitle() {
  runtime::setColour(runtime::colour::yellow, runtime::colour::blue);
  runtime::locate(1, 1);
  runtime::printLine(TitleLine);
}

}  // namespace kordu::common
