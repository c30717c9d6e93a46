/*
 * Answers the command tails that ask about the program instead of running it. answerInfoRequest
 * joins the parts: infoRequestOf turns the tail into a request or nothing, infoText builds the
 * text, and the runtime writes it. The bool it returns tells runKordu whether to stop there.
 */
#include "app/program_info.h"

namespace kordu::app {
namespace {

// Repeats facts that the code holds elsewhere, such as the word "KILL" that selectMode compares
// and the list's file name, so a change there has to be made here too.
constexpr std::string_view kUsage =
    "Usage: kordu                   scan the netmail folder\n"
    "       kordu KILL              clean up: delete the requests that scans marked\n"
    "       kordu --help | -h | /?  show this text\n"
    "       kordu --version         show the version\n"
    "\n"
    "A scan marks each new request addressed to AREAFIX in the netmail folder,\n"
    "so that the Areafix manager takes it up (byte 186 of the message becomes\n"
    "02h), and records its file name in \"marked.dat\"; a request that an earlier\n"
    "scan marked is deleted. \"kordu KILL\" deletes every message that\n"
    "\"marked.dat\" names, then the list. Any other words after \"kordu\" run a\n"
    "scan too.\n"
    "\n"
    "A second scan deletes the requests that the first one marked, unless the\n"
    "Areafix manager ran between them.\n"
    "\n"
    "Files:\n"
    "  kordu.cfg   in the current directory; its first line is the netmail folder\n"
    "              (end it with CR LF or with nothing: a lone LF is part of it)\n"
    "  marked.dat  in the netmail folder: the requests that scans have marked\n"
    "\n"
    "Environment:\n"
    "  COMSPEC     the command interpreter that lists the netmail folder;\n"
    "              without it, kordu-command from the folder that holds kordu\n"
    "  TERM        unset, empty or \"dumb\": the screen's lines are written as\n"
    "              into a pipe, without cursor moves or colours\n"
    "  NO_COLOR    set and not empty: the screen is drawn without colours\n"
    "\n"
    "kordu always exits with status 0; a failure is reported on standard output.\n"
    "Manual: man kordu\n";

}  // namespace

std::optional<InfoRequest> infoRequestOf(std::string_view commandTail) {
  return runtime::infoRequestOfWord(commandTail);
}

std::string infoText(InfoRequest request) {
  // Every request other than usage falls through to the version, so a further InfoRequest value
  // would need its own branch.
  if (request == InfoRequest::usage) return std::string(kUsage);
  // KORDU_VERSION has to be a quoted string literal, since the compiler joins it with its
  // neighbours: "1.2" would give "kordu 1.2" and an LF.
  return "kordu " KORDU_VERSION "\n";
}

bool answerInfoRequest(std::string_view commandTail) {
  std::optional<InfoRequest> request = infoRequestOf(commandTail);
  if (!request) return false;
  runtime::writeInfo(infoText(*request));
  return true;
}

}  // namespace kordu::app
