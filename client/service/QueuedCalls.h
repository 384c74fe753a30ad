// Which calls the upload queues have been handed: what their files name. The
// journal of a queue keeps a delivered record until the queue's next
// submission or start, so read before the workers start, this also finds a
// record that was handed over and sent just before the program died.
#pragma once

#include <set>
#include <string>

namespace service {

struct TQueuedCalls {
    std::set<std::string> callLogs;    // guidVocID of every call record
    std::set<std::string> recordings;  // guidVocID of every recording
};

// Reads the journals and queue files of both queues in `dataFolder`
// (ending with "/"); files that are missing or unreadable name nothing.
TQueuedCalls ReadQueuedCalls(const std::string& dataFolder);

}  // namespace service
