// The command that has the interpreter list the message directory.
#pragma once

#include "runtime/base/text.h"

namespace kordu::scan {

// message directory + "\msg.txt"
runtime::Text listingFilePath(const runtime::Text& messageDirectory);

// "dir " + directory + "\*.msg>" + directory + "\msg.txt". The directory is
// put through the file name rules first, so that a name holding ">", "|" or
// the like never reaches the interpreter: 64 "Bad file name".
runtime::Text listingCommand(const runtime::Text& messageDirectory);

}  // namespace kordu::scan
