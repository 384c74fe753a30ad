// The address a page navigates to, read as a sentinel command.
#include "client/webhost/SentinelCommand.h"
#include "fuzz/FuzzInput.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    webhost::TSentinelCommand command;
    std::string reason;
    webhost::ParseSentinelUrl(fuzzsupport::AsText(data, size), command, reason);
    return 0;
}
