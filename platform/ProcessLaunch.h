// Starting another program without waiting for it.
#pragma once

#include <string>
#include <vector>

namespace platform {

// Starts `program` with `args` (argv[1]...) and returns at once; the child is
// reaped in the background. False with a description in `error` when the file
// is missing, is not executable or cannot be started.
bool StartDetached(const std::string& program, const std::vector<std::string>& args,
                   std::string& error);

}  // namespace platform
