// What the interpreter says when its output fails, on standard error: kordu
// shares its standard output with the interpreter, and there it carries
// kordu's own report. Every line ends in CR LF, as the listing's do. When the
// host told why, a second line names the file as the host does and gives the
// host's reason: "/fido/netmail/msg.txt: Permission denied".
#pragma once

#include <string_view>

#include "command/listing_output.h"
#include "command/output_file.h"

namespace kordu::command {

// "File creation error": the file that ">" names cannot be created or
// written (a bad name, a missing folder, a read-only file, a link, a FIFO,
// a folder).
void reportCreationError(const HostReason& reason);

// One line naming the output file `name` (as the command gave it) whose
// listing did not go in whole, why, and what became of it:
// "Insufficient disk space for netmail\msg.txt: incomplete listing deleted".
void reportIncompleteOutput(std::string_view name, OutputFault fault, Discarded outcome,
                            const HostReason& reason);

// "Insufficient memory": the command could not be carried out.
void reportOutOfMemory();

// A folder that could not be read to its end, so that no listing of it was
// written: "Error reading folder", for a listing into the file `name` with
// what became of the file, as reportIncompleteOutput() says it; then, when
// the host told why, the folder as the host names it and the host's reason.
void reportUnreadableFolder(const HostReason& folder);
void reportUnreadableFolder(const HostReason& folder, std::string_view name, Discarded outcome);

}  // namespace kordu::command
