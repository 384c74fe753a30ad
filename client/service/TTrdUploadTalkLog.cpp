/*
 * Hands call records to a generic upload worker described by kCallLogs: its queue and journal
 * files, field mapping, log texts and SendCallLog as the send step. SubmitTalkLog passes each
 * record to the worker. SendCallLog builds the request with BuildUrl and the current sign-in GUID,
 * then sorts the outcome into delivered or failed.
 */
#include "client/service/TTrdUploadTalkLog.h"

#include <exception>

#include "client/callrecords/CallTypeName.h"
#include "client/core/TxtLog.h"
#include "client/service/ApiQuery.h"
#include "client/service/RecordFields.h"
#include "client/service/WorkerLog.h"
#include "client/service/WorkerShared.h"

namespace service {

using callrecords::CallTypeName;
using callrecords::TTalkInfo;
using core::LogWarn;

namespace {

// " 话单 TelNo:%s VocID:%s Time:%s" of the upload lines.
std::string RecordText(const TTalkInfo& info) {
    // The record's number, voice id and start time identify it in every upload log line.
    return "话单 TelNo:" + info.CallerID + " VocID:" + info.guidVocID +
           " Time:" + QueueDateTimeText(info.tmStart);
}

// Names the record by number, call type name and start time, followed by the error text.
std::string ChildFailureLine(const TTalkInfo& info, const std::string& error) {
    return "提交历史话单异常: TelNo:" + info.CallerID + " CallType:" + CallTypeName(info.TalkType) +
           " Time:" + QueueDateTimeText(info.tmStart) + " ->" + error + " ";
}

// The log lines about TACallLogs.xml.
const TQueueFileTexts kQueueFileTexts{
    .missing = "无历史话单",
    .unreadable = "读取历史话单异常-2: ->",
    .unreadableEnd = " ",
    .unreadableSetAside = "无法读取的历史话单文件已改名为:",
    .wrongRoot = "历史话单文件根节点不是 CallLogs 而是 ",
    .loadedCount = "历史话单数: ",
    .skippedCopy = "含无效条目的历史话单文件已保留为:",
    .journalUnreadable = "读取话单日志异常: ->",
    .journalDamaged = "话单日志有 ",
    .journalRecovered = "从日志恢复话单数: ",
};

// A record the service refuses for good counts as delivered.
TDelivery SendCallLog(const TUploadWorkerOptions& options, const TTalkInfo& info,
                      std::string& failure) {
    THttpResult result;
    try {
        result =
            HttpRequest(TTrdUploadTalkLog::BuildUrl(options.host, options.port, info, SignInGuid()),
                        options.timeouts);
    } catch (const std::exception& e) {
        result.code = -1;
        result.text = e.what();
    }
    // A status that IsRetryableStatus accepts makes the attempt count as failed rather than
    // delivered.
    if (result.code == 1 && IsRetryableStatus(result.status)) {
        failure = "上传话单POST失败 <" + std::to_string(result.status) + "> HTTP状态 " +
                  std::to_string(result.status) + " " + RecordText(info);
        return TDelivery::Failed;
    }
    // Transport failures, including an exception turned into code -1, are failures too.
    if (result.code != 1) {
        failure = "上传话单POST失败 <" + std::to_string(result.code) + "> " + result.text + " " +
                  RecordText(info);
        return TDelivery::Failed;
    }
    // Any other non-2xx status is a lasting refusal: it is logged as a warning and still returned
    // as delivered, so the record is not sent again.
    if (result.status < 200 || result.status > 299) {
        LogWorkerWarn("话单上传被服务拒绝 HTTP状态 " + std::to_string(result.status) +
                      ",不再重发 " + RecordText(info));
    }
    LogWorkerMsg("话单上传成功:" + RecordText(info));
    return TDelivery::Delivered;
}

// Binds the call-log files, root element, field conversions, texts and send step. removed is null,
// so no removal hook is given.
const TUploadWorkerKind<TTalkInfo> kCallLogs{
    .queueFile = kCallLogQueueFile,
    .journalFile = kCallLogJournalFile,
    .root = kCallLogRoot,
    .fileTexts = kQueueFileTexts,
    .attributes = TalkInfoAttributes,
    .fromFields = TalkInfoFromFields,
    .childFailureLine = ChildFailureLine,
    .notOnDisk = "话单队列无法写入磁盘,暂存内存: ",
    .onDiskAgain = "话单队列已写入磁盘",
    .saveFailed = "保存话单到本地时异常-3 ->",
    .savedBefore = "保存 ",
    .savedAfter = " 条话单到本地 ",
    .send = SendCallLog,
    .removed = nullptr,
};

}  // namespace

TTrdUploadTalkLog::TTrdUploadTalkLog(TUploadWorkerOptions options)
    : worker_(kCallLogs, std::move(options)) {}

// Every record field goes into the query. The voice file is sent by its file-name part only, and
// both times in the queue's date-time text.
std::string TTrdUploadTalkLog::BuildUrl(const std::string& host, int port, const TTalkInfo& info,
                                        const std::string& signInGuid) {
    return TApiQuery(1002, "AgentID", std::to_string(info.UserID))
        .add("Guid", signInGuid)
        .add("UserAccount", info.UserAccount)
        .add("UserName", info.UserName)
        .add("UserFullCode", info.UserFullCode)
        .add("TeleNumber", info.CallerID)
        .add("TalkType", info.TalkType)
        .add("StartTime", QueueDateTimeText(info.tmStart))
        .add("StopTime", QueueDateTimeText(info.tmEnd))
        .add("BusId", BusId(info.UserID))
        .add("EnterpriseName", info.EnterpriseName)
        .add("VoiceUri", FileNamePart(info.locFile))
        .add("VocID", info.guidVocID)
        .add("CompanyName", info.CompanyName)
        .add("ClientName", info.ClientName)
        .add("Corp", info.Corp)
        .add("Province", info.Province)
        .add("City", info.City)
        .url(host, port);
}

// A failed Submit is only logged, with the record's identifying fields and the worker's error
// text.
void TTrdUploadTalkLog::SubmitTalkLog(const TTalkInfo& info) {
    std::string error;
    if (worker_.Submit(info, error))
        return;
    LogWarn("添加上传话单请求异常 UserAccount:" + info.UserAccount +
            " UserFullCode:" + info.UserFullCode + " TalkType:" + std::to_string(info.TalkType) +
            " CallerID:" + info.CallerID + " tmStart:" + QueueDateTimeText(info.tmStart) + "  " +
            error + " (话单暂存内存,稍后写入磁盘)");
}

}  // namespace service
