// quorvel-cli queue: what waits for upload in a data folder, a running
// client's included; the folder is only read.
#pragma once

#include <iosfwd>

namespace cli {

// args are the arguments after "queue". Prints one line per waiting call log
// and recording, in the order they will go, and a last line of totals.
// Returns 0, 1 when a queue file or journal could not be read (what could be
// read is listed, the problem goes to `err`), 2 for bad usage or no folder.
int RunQueueCommand(int argc, char** args, std::ostream& out, std::ostream& err);

}  // namespace cli
