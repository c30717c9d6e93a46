// The folder that the fault sweeps run every faulted run in, and the rules
// that a run keeps whatever call failed under it.
//
// A sweep records one run of a mode, then runs the mode again once for each
// call it made, with that call failing, each time in a fresh copy of this
// folder; after every run the same rules are checked (sweepViolations()),
// then a clean scan and a clean clean-up must work on what the run left.
// The in-process sweep fails the host layer's calls, the system-call sweep
// the system's.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "support/folder_snapshot.h"
#include "support/screen_lines.h"

namespace kordu::testing {

enum class SweptMode { scan, cleanup };

// Fills `runFolder` for a run of `mode`: "kordu.cfg" naming the message
// folder "netmail", and a folder "outside" that no run may touch.
//
// For a scan, netmail holds three new requests (1.msg, a short 4.msg whose
// header ends inside its subject, and 5.Msg, whose spelling only the
// folder's index finds), a request that an earlier scan marked (3.msg),
// messages to a person (2.msg, 6.msg), a file that is no message
// (notes.txt), and the processed list "marked.dat" with one earlier name.
//
// For a clean-up, the list names two processed requests (1.msg, 3.msg), a
// message that is gone (7.msg) and a name that now holds a message to a
// person (8.msg); beside them stand a message to a person (2.msg) and a
// processed request that the list does not name (9.msg).
void buildSweepFolder(const std::filesystem::path& runFolder, SweptMode mode);

// The run folder as a sweep compares it before and after a run.
struct SweptFolder {
  FolderSnapshot netmail;
  FolderSnapshot outside;  // the run folder but netmail, and the folder "outside"
};
SweptFolder sweptFolderOf(const std::filesystem::path& runFolder);

// What one run did, as a sweep saw it.
struct SweptRun {
  SweptMode mode = SweptMode::scan;
  SweptFolder before{};
  SweptFolder after{};
  Lines lines{};          // the screen lines, without their line ends
  bool reported = false;  // the unhandled-failure report was shown
  // The fault hit the run's own output (a write to standard output): the
  // lines after it are dropped, so the screen can tell nothing.
  bool outputLost = false;
  int exitStatus = 0;
  // The file that the failing call was on, by its upper-cased last name
  // ("1.MSG", "*.MSG" for a search); empty when the sweep cannot tell.
  std::string faultedFile{};
  // The failing call said that its file is not there, as a file that
  // vanishes in real life does: the run may take it, or every match of a
  // search, as gone.
  bool faultSaysGone = false;
};

// Every rule that the run broke, as a line each; empty when it kept them
// all. The rules:
// - nothing outside netmail changed, and the status is 0;
// - in a scan, no message but a new request changed in any byte, and a
//   request only to its marked form (byte 186 = 02h, zero-filled to 187
//   bytes); nothing was deleted but the marked request 3.msg and the
//   listing; nothing was created but a listing left behind by a failure;
//   the list holds its earlier bytes, then whole lines of names of requests
//   marked in this run, each once; the count shown is the number of
//   requests marked in this run;
// - in a clean-up, nothing was created or changed, nothing deleted but the
//   processed requests listed and the list (and a listed file whose header
//   the failing call kept from being read, which the clean-up deletes by
//   its name); every "Killed" line names a file that is gone, and the total
//   counts them;
// - no run ends as a clean success while it fell short: a new request left
//   unmarked, a marked one unlisted, a processed request or the listing
//   left, a listed request left after its list went, each shows the error
//   line, the report or the clean-up's failure lines.
std::vector<std::string> sweepViolations(const SweptRun& run);

// Whether the lines show an error: the scan's error line, the clean-up's
// failure lines, or the report.
bool showsError(const SweptRun& run);
// showsError(), or a clean-up that ended before its total (a list that
// could not be opened as found).
bool showsFailure(const SweptRun& run);

}  // namespace kordu::testing
