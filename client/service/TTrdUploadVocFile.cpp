/*
 * Describes the recording upload worker to the shared TUploadWorker: its files, log texts, field
 * conversions, and the send and remove steps. The worker's thread calls UploadVocFile for the
 * queue's first record. Delivered or Dropped pops the record, and RemoveLocalFile then runs on it;
 * Failed leaves it first, to be sent again. SubmitVocFile hands new records to the worker's queue
 * and only logs when the disk refuses them.
 */
#include "client/service/TTrdUploadVocFile.h"

#include <unistd.h>

#include <exception>

#include "client/core/Configuration.h"
#include "client/service/ApiQuery.h"
#include "client/service/RecordFields.h"
#include "client/service/RecordingUpload.h"
#include "client/service/WorkerLog.h"
#include "platform/Paths.h"

namespace service {

using callrecords::TVocFileInfo;
using core::IsDelLocVocFile;

namespace {

// Builds the line logged for a queue-file entry that cannot be read back while the queue is
// loaded.
std::string ChildFailureLine(const TVocFileInfo& info, const std::string& error) {
    return "提交历史语音文件: " + info.locFile + " 异常-20  " + error;
}

// The log lines about TAVocRecords.xml.
const TQueueFileTexts kQueueFileTexts{
    .missing = "没有历史语音文件",
    .unreadable = "读取历史语音文件异常-22 ",
    .unreadableEnd = "",
    .unreadableSetAside = "无法读取的历史语音文件已改名为:",
    .wrongRoot = "历史语音文件根节点不是 VocRecords 而是 ",
    .loadedCount = "",
    .skippedCopy = "含无效条目的历史语音文件已保留为:",
    .journalUnreadable = "读取语音文件日志异常: ->",
    .journalDamaged = "语音文件日志有 ",
    .journalRecovered = "从日志恢复语音文件数: ",
};

// A recording whose file is gone leaves the queue.
TDelivery UploadVocFile(const TUploadWorkerOptions& options, const TVocFileInfo& info,
                        std::string& failure) {
    // Checked before any network work because a Failed record stays first: a vanished file would
    // otherwise block every later recording.
    if (!platform::FileExists(info.locFile)) {
        LogWorkerError("语音文件不存在:" + info.locFile);
        return TDelivery::Dropped;
    }
    TRecordingUploadResult result;
    // Any exception from the upload becomes an ordinary failure at site -10, so the record is
    // retried rather than the exception leaving the worker thread.
    try {
        result = UploadRecording(options.host, options.port, info, options.timeouts);
    } catch (const std::exception& e) {
        result.site = -10;
        result.message = e.what();
    }
    if (!result.ok) {
        // The text goes to the worker's failure log, which counts runs of identical failures, so
        // site and message together tell the runs apart.
        failure = "上传语音文件异常" + std::to_string(result.site) + ":" + result.message;
        return TDelivery::Failed;
    }
    LogWorkerMsg("上传语音文件成功:" + FileNamePart(info.locFile));
    return TDelivery::Delivered;
}

// The local file goes with its record unless DelLocVocFile is 0.
void RemoveLocalFile(const TVocFileInfo& info) {
    // Runs for Dropped records too, whose file is already gone.
    if (IsDelLocVocFile())
        ::unlink(info.locFile.c_str());
}

// The worker keeps only a reference to this description, so it has static storage and outlives
// every worker.
const TUploadWorkerKind<TVocFileInfo> kRecordings{
    .queueFile = kVocQueueFile,
    .journalFile = kVocJournalFile,
    .root = kVocRoot,
    .fileTexts = kQueueFileTexts,
    .attributes = VocFileInfoAttributes,
    .fromFields = VocFileInfoFromFields,
    .childFailureLine = ChildFailureLine,
    .notOnDisk = "语音文件队列无法写入磁盘,暂存内存: ",
    .onDiskAgain = "语音文件队列已写入磁盘",
    .saveFailed = "保存语音文件到本地异常-31:",
    .savedBefore = "保存了 ",
    .savedAfter = " 个语音文件到本地",
    .send = UploadVocFile,
    .removed = RemoveLocalFile,
};

}  // namespace

TTrdUploadVocFile::TTrdUploadVocFile(TUploadWorkerOptions options)
    : worker_(kRecordings, std::move(options)) {}

void TTrdUploadVocFile::SubmitVocFile(const TVocFileInfo& info) {
    std::string error;
    // A false return still leaves the record queued in memory for a later write, so only a log
    // line follows.
    if (worker_.Submit(info, error))
        return;
    LogWorkerError("提交语音文件上传请求异常-40:" + error + " (暂存内存,稍后写入磁盘) " +
                   info.locFile);
}

}  // namespace service
