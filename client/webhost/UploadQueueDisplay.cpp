/*
 * Builds the upload-waiting line from the two queues' counts and the earliest time any non-empty
 * queue has been waiting.
 */
#include "client/webhost/UploadQueueDisplay.h"

#include "platform/Text.h"

using callrecords::TQueueWaiting;

namespace webhost {

TUploadQueueText DescribeUploadQueue(const TQueueWaiting& callLogs, const TQueueWaiting& recordings,
                                     const platform::DateTime& now) {
    TUploadQueueText out;
    // Both queues empty: the text stays empty and the line stays hidden.
    if (callLogs.count == 0 && recordings.count == 0)
        return out;
    out.visible = true;
    out.text = "待上传:";
    if (callLogs.count > 0)
        out.text += " 话单 " + std::to_string(callLogs.count) + " 条";
    if (recordings.count > 0)
        out.text += " 录音 " + std::to_string(recordings.count) + " 个";
    std::optional<platform::DateTime> since;
    for (const TQueueWaiting* queue : {&callLogs, &recordings}) {
        // An empty queue's since is ignored. For example, logs waiting since 10:42 and recordings
        // since 09:00 the same day give the start time 09:00.
        if (queue->count > 0 && queue->since &&
            (!since || queue->since->toMsecs() < since->toMsecs()))
            since = queue->since;
    }
    if (since) {
        const char* pattern = since->sameDate(now)      ? "hh:nn"
                              : since->year == now.year ? "mm-dd hh:nn"
                                                        : "yyyy-mm-dd hh:nn";
        out.text += ", 自 " + platform::FormatDateTime(pattern, *since) + " 起";
    }
    return out;
}

}  // namespace webhost
