// What both modes of the full reference do before their own work, each step as kordu's
// behaviour requires it and at its cheapest: read the message directory from
// "kordu.cfg", learn that standard output is not a terminal, guard the collected screen
// lines against SIGINT, SIGTERM and SIGHUP, and open the message folder for the *at()
// calls.
//
// The full reference handles the benchmark's runs: standard output redirected, a
// message directory "C:\..." or "\..." that names its host folder exactly (letters,
// digits, ".", "_" and "-" in its components), no COMSPEC. Anything else is refused
// with UnsupportedInput rather than guessed.
#pragma once

#include <string>
#include <string_view>

#include "folder_spellings.h"
#include "redirected_lines.h"
#include "reference_files.h"

namespace kordu::bench {

// kordu's title line, the first screen line of both modes.
inline constexpr std::string_view kTitleLine =
    "              Quorvane / Areafix  Patch by kordu project    2:5099/42        ";
// The 79 blanks with which kordu wipes a screen row before writing it again.
inline constexpr std::string_view kBlankRow =
    "                                                                               ";

class FullReferenceRun {
 public:
  // Reads "kordu.cfg" of the current directory (open, lock test, one read, close),
  // asks whether standard output is a terminal (one ioctl), installs the signal
  // guard and opens the message folder.
  // The openings that kordu locks (kordu.cfg, the listing it reads, each message and
  // "marked.dat") meet other programs' locks under `lockRule`.
  explicit FullReferenceRun(LockRule lockRule = LockRule::tested);

  // The first line of "kordu.cfg", exactly as read.
  const std::string& messageDirectory() const { return messageDirectory_; }
  LockRule lockRule() const { return lockRule_; }
  int folder() const { return folder_.get(); }
  FolderSpellings& spellings() { return spellings_; }
  RedirectedLines& lines() { return lines_; }

 private:
  LockRule lockRule_;
  std::string messageDirectory_;
  RedirectedLines lines_;  // first the terminal question and the signal guard
  FileDescriptor folder_;
  FolderSpellings spellings_;
};

// The host folder that a message directory names: "C:\fido\netmail" and
// "\fido\netmail" give "/fido/netmail". UnsupportedInput for other forms.
std::string hostFolderOf(std::string_view messageDirectory);

}  // namespace kordu::bench
