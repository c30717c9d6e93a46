/*
 * Decides whether the screen is drawn and with colours, from values passed in; a thin wrapper
 * reads them from the process.
 */
#include "runtime/screen/console_output.h"

#include <unistd.h>

#include <cstdlib>
#include <string_view>

namespace kordu::runtime {
namespace {

bool isSet(const char* value) {
  return value != nullptr && *value != '\0';
}

bool canShowTheScreen(const char* term) {
  // isSet() has to come first, because a string_view must not be made from a null pointer.
  return isSet(term) && std::string_view(term) != "dumb";
}

}  // namespace

ConsoleChoice chooseConsoleOutput(bool outputIsTerminal, const char* term, const char* noColour) {
  ConsoleChoice choice;
  choice.drawn = outputIsTerminal && canShowTheScreen(term);
  if (isSet(noColour)) choice.colours = ScreenColours::none;
  return choice;
}

ConsoleChoice consoleChoiceOfProcess() {
  return chooseConsoleOutput(::isatty(STDOUT_FILENO) != 0, std::getenv("TERM"),
                             std::getenv("NO_COLOR"));
}

}  // namespace kordu::runtime
