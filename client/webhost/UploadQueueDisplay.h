// The status bar's and the tray's text about records waiting for upload.
#pragma once

#include <string>

#include "client/callrecords/QueueWaiting.h"
#include "platform/Clock.h"

namespace webhost {

struct TUploadQueueText {
    bool visible = false;  // false: nothing waits, the text is empty
    std::string text;      // "待上传: 话单 3 条 录音 2 个, 自 10:42 起"
    bool operator==(const TUploadQueueText&) const = default;
};

// The text for the two queues at `now`: the time alone for a wait that began
// today, with the date for an older one (and the year for one of another year).
TUploadQueueText DescribeUploadQueue(const callrecords::TQueueWaiting& callLogs,
                                     const callrecords::TQueueWaiting& recordings,
                                     const platform::DateTime& now);

}  // namespace webhost
