/*
 * Passes printed lines to a collecting buffer whose sink is standard output, and ignores the
 * cells.
 */
#include "runtime/screen/redirected_screen.h"

#include "runtime/screen/terminal_guard.h"

namespace kordu::runtime {

RedirectedScreen::RedirectedScreen() : lines_(writeToStandardOutput) {}

void RedirectedScreen::start(const ScreenModel&) {
  // The guard gets the address of the live size, not its value now, so it sees lines added later.
  setPendingOutput(lines_.pendingData(), &lines_.pendingSize());
}

void RedirectedScreen::leave() {
  leaveTerminal();
}

// The lines alone are shown: the cells' changes are not kept for anyone.
void RedirectedScreen::cleared(ScreenModel& model) {
  model.forgetChanges();
}

void RedirectedScreen::printLine(ScreenModel&, std::initializer_list<std::string_view> texts) {
  lines_.addLine(texts);
}

void RedirectedScreen::writeReport(const ScreenModel&, std::string_view bytes) {
  // The report bypasses the buffer, so the collected lines must go out first to stay ahead of it.
  lines_.flush();
  writeToStandardOutput(bytes);
}

void RedirectedScreen::beforeChildProcess(const ScreenModel&) {
  lines_.flush();
}

}  // namespace kordu::runtime
