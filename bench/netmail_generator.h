// Netmail directories for the benchmark: FTS-0001 stored messages named 1.msg to
// N.msg with headers and some text, about 10 % of them new requests to AREAFIX and
// about 2 % requests that an earlier scan already marked (and listed in "marked.dat",
// which ends in a 1Ah as a text editor leaves it). Around them stand the shapes a real
// directory holds: people's netmail, addressees that only look like AREAFIX, empty
// and short files, read-only messages, upper- and mixed-case names, and a few files
// that a scan must pass over (a stale "msg.txt", names that are no message number,
// a name longer than 8.3).
//
// The content depends only on the message count, so every copy of a size is the same.
#pragma once

#include <string>

namespace kordu::bench {

struct InboxSummary {
  int messages = 0;        // numbered messages 1..N
  int newRequests = 0;     // requests that a scan marks
  int markedRequests = 0;  // requests already marked, deleted by a scan
  int otherFiles = 0;      // files besides the numbered messages, "marked.dat" included
};

// Fills the folder `messageDirectory` (created, must not exist) with `messageCount`
// messages and the files around them.
InboxSummary generateInbox(const std::string& messageDirectory, int messageCount);

}  // namespace kordu::bench
