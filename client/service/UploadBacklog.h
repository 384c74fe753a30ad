// What waits for upload: since when a record waits, and the records a data
// folder's queue files and journals hold, read without changing anything, so
// that a running client's folder can be looked at too.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "client/callrecords/QueueWaiting.h"
#include "client/callrecords/TTalkInfo.h"
#include "client/callrecords/TVocFileInfo.h"
#include "client/service/PersistentQueue.h"
#include "platform/Clock.h"

namespace service {

// A call log waits from the end of its call.
platform::DateTime WaitingSince(const callrecords::TTalkInfo& info);
// A recording waits from the last write of its file; none when the file is gone.
std::optional<platform::DateTime> WaitingSince(const callrecords::TVocFileInfo& info);

// How many records of `queue` wait, and since when its first one does.
template <class Record>
callrecords::TQueueWaiting WaitingIn(const TPersistentQueue<Record>& queue) {
    callrecords::TQueueWaiting waiting;
    waiting.count = queue.Size();
    Record first;
    if (queue.Front(first))
        waiting.since = WaitingSince(first);
    return waiting;
}

struct TUploadBacklog {
    std::vector<callrecords::TTalkInfo> callLogs;       // in queue order
    std::vector<callrecords::TVocFileInfo> recordings;  // in queue order
    // Where each list came from ("TACallLogs.journal", "TACallLogs.xml" or "");
    std::string callLogSource, recordingSource;
    std::vector<std::string> problems;  // what could not be read
};

// The records the upload workers of `dataFolder` (ending in "/") would send,
// from each queue's journal when it has one, else from its queue file.
TUploadBacklog ReadUploadBacklog(const std::string& dataFolder);

}  // namespace service
