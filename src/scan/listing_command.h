// The command that has the interpreter list the message directory.
#pragma once

#include "runtime/base/text.h"
#include "runtime/dos/dos_path.h"

namespace kordu::scan {

// message directory + "\msg.txt"
runtime::Text listingFilePath(const runtime::Text& messageDirectory);

// Puts the listing file's name through the file name rules, so that a
// directory holding ">", "|" or the like never reaches the interpreter: 64
// "Bad file name".
void checkListingFileName(runtime::DosNames& names, const runtime::Text& messageDirectory);

// "dir " + directory + "\*.msg>" + directory + "\msg.txt"; 5 "Illegal
// function call" when it is longer than the interpreter takes.
runtime::Text listingCommand(const runtime::Text& messageDirectory);

}  // namespace kordu::scan
