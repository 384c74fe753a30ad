// The call journal: the call in progress on disk at every step, its hand-over
// to the upload queues, and finishing at the next start what a crash cut short.
#include <sys/stat.h>

#include <algorithm>
#include <ctime>
#include <exception>
#include <optional>

#include "client/agent/CallRecovery.h"
#include "client/agent/TRodiZerad.h"
#include "client/callrecords/CallTypeName.h"
#include "client/core/Configuration.h"
#include "client/core/TxtLog.h"
#include "client/service/QueuedCalls.h"
#include "client/service/RecordFields.h"
#include "platform/MessageBox.h"

using service::QueueDateTimeText;
using service::ReadQueuedCalls;
using service::TQueuedCalls;

namespace agent {

using callrecords::kCallTypeIncoming;
using callrecords::kCallTypeMissed;
using callrecords::kCallTypeOutgoing;
using callrecords::TTalkInfo;
using callrecords::TVocFileInfo;
using core::DataFolder;
using core::LogError;
using core::LogMsg;
using core::LogRun;

namespace {

// How often a call in progress refreshes its last moment known alive.
constexpr std::int64_t kAliveRefreshMs = 5000;

constexpr const char* kTextJournalFailed = "通话记录无法写入磁盘,请检查数据目录的剩余空间:";

// When the file was last written, in local time; nothing when it is missing.
std::optional<platform::DateTime> LastWritten(const std::string& path) {
    struct stat st {};
    // An empty path or a failed stat, such as a recording path that does not exist, gives no time.
    if (path.empty() || ::stat(path.c_str(), &st) != 0)
        return std::nullopt;
    const std::time_t secs = st.st_mtim.tv_sec;
    std::tm local{};
    localtime_r(&secs, &local);
    // tm_year counts from 1900 and tm_mon from 0, hence the +1900 and +1; nanoseconds are cut to
    // milliseconds.
    return platform::DateTime{local.tm_year + 1900,
                              local.tm_mon + 1,
                              local.tm_mday,
                              local.tm_hour,
                              local.tm_min,
                              local.tm_sec,
                              static_cast<int>(st.st_mtim.tv_nsec / 1000000)};
}

}  // namespace

TTalkInfo TRodiZerad::CallRecord(const std::string& callerId, int talkType) const {
    // A missed call has no talk span: start and end are both now, and it carries no recording
    // file.
    const bool missed = talkType == kCallTypeMissed;
    const platform::DateTime now = Now();
    return TTalkInfo{.EnterpriseName = signIn_.Identity().EnterpriseName,
                     .UserID = signIn_.Identity().AgentID,
                     .UserAccount = signIn_.Identity().UserAccount,
                     .UserName = signIn_.Identity().UserName,
                     .UserFullCode = signIn_.Identity().UserFullCode,
                     .CallerID = callerId,
                     .CompanyName = call_.CompanyName,
                     .ClientName = call_.ClientName,
                     .Corp = call_.Corp,
                     .Province = call_.Province,
                     .City = call_.City,
                     .TalkType = talkType,
                     .tmStart = missed ? now : call_.StartTalk,
                     .tmEnd = missed ? now : call_.EndTalk,
                     .guidVocID = call_.GuidCall,
                     .locFile = missed ? std::string() : call_.VocFile};
}

void TRodiZerad::JournalCall(TCallPhase phase) {
    // Nothing is journalled without a journal or before sign-in.
    if (!callJournal_ || !IsSignedIn())
        return;
    TJournalledCall call;
    call.phase = phase;
    call.alive = Now();
    switch (phase) {
        case TCallPhase::Ringing:
            // A ringing call is journalled as incoming with the displayed number, a zero-length
            // span at the moment of writing, and no file.
            call.talk = CallRecord(call_.TelNo, kCallTypeIncoming);
            call.talk.tmStart = call.talk.tmEnd = call.alive;
            call.talk.locFile.clear();
            break;
        case TCallPhase::Dialling:
            call.talk = CallRecord(call_.RawNumber, kCallTypeOutgoing);
            call.talk.locFile.clear();
            break;
        case TCallPhase::Talking:
        case TCallPhase::Ended:
            // The call keeps its own type and its end is pushed to the moment of writing, so the
            // entry on disk ends at the last refresh; a simulated call is marked as having no
            // recording.
            call.talk = CallRecord(call_.RawNumber, call_.CallType);
            call.talk.tmEnd = call.alive;
            call.withRecording = !demoMode_;
            break;
    }
    // The id is taken at a call's first write and reused for every later phase and refresh of that
    // call.
    if (journalId_ == 0)
        journalId_ = callJournal_->NewId();
    journalPhase_ = phase;
    // Read by RefreshCallJournal to space the rewrites 5 s apart.
    journalWrittenAt_ = call.alive;
    std::string error;
    ReportCallJournal(callJournal_->Write(journalId_, call, error), error);
}

void TRodiZerad::SubmitCallRecords(const std::optional<TTalkInfo>& callLog,
                                   const std::optional<TVocFileInfo>& recording) {
    // The two submissions are guarded separately, so a throwing call-log queue does not stop the
    // recording from being submitted.
    if (callLog && callLogWorker_) {
        try {
            callLogWorker_->SubmitTalkLog(*callLog);
        } catch (const std::exception& e) {
            LogError(std::string("submitting the call log failed: ") + e.what());
        }
    }
    if (!recording)
        return;
    try {
        if (vocFileWorker_)
            vocFileWorker_->SubmitVocFile(*recording);
        // Logged even when there is no recording queue.
        LogMsg("提交上传录音请求:" + recording->locFile);
    } catch (const std::exception& e) {
        LogError(std::string("submitting the recording failed: ") + e.what());
    }
}

void TRodiZerad::HandOverCall(const TTalkInfo& info, bool withRecording) {
    // Calls waiting for the queues' disk leave the journal before the queues
    // may forget what they have sent.
    RemoveHandedOverCalls();
    if (callJournal_ && journalId_ != 0) {
        // The finished record is written under the call's id before submitting, so the entry on
        // disk matches what goes to the queues.
        TJournalledCall call{info, TCallPhase::Ended, Now(), withRecording};
        std::string error;
        ReportCallJournal(callJournal_->Write(journalId_, call, error), error);
    }
    std::optional<TVocFileInfo> recording;
    if (withRecording)
        recording = TVocFileInfo{info.UserID, info.guidVocID, info.locFile};
    SubmitCallRecords(info, recording);
    // The id waits in handedOver_ until both queues report their records on disk; the second
    // RemoveHandedOverCalls lets it go at once if they already do.
    if (journalId_ != 0)
        handedOver_.push_back(journalId_);
    journalId_ = 0;
    RemoveHandedOverCalls();
}

void TRodiZerad::RemoveHandedOverCalls() {
    if (handedOver_.empty() || !callJournal_)
        return;
    // The queues' journals must hold the records before the call journal lets them go.
    const bool onDisk = (!callLogWorker_ || callLogWorker_->RecordsOnDisk()) &&
                        (!vocFileWorker_ || vocFileWorker_->RecordsOnDisk());
    if (!onDisk)
        return;
    std::string error;
    bool written = true;
    for (const std::uint64_t id : handedOver_)
        written = callJournal_->Remove(id, error) && written;
    handedOver_.clear();
    ReportCallJournal(written, error);
}

void TRodiZerad::ForgetUnfinishedCall() {
    // An outgoing call hung up before its conversation leaves no record.
    if (journalId_ == 0 || !callJournal_)
        return;
    std::string error;
    ReportCallJournal(callJournal_->Remove(journalId_, error), error);
    journalId_ = 0;
}

void TRodiZerad::RefreshCallJournal() {
    if (!callJournal_)
        return;
    const platform::DateTime now = Now();
    // Rewrites the current phase every 5 s. If the entry was written at 10000 ms, a tick at 15000
    // rewrites it and a tick at 14900 does not.
    if (journalId_ != 0 && now.toMsecs() - journalWrittenAt_.toMsecs() >= kAliveRefreshMs)
        JournalCall(journalPhase_);
    // The removal and order checks keep their own 5 s spacing in journalCheckedAt_.
    if (now.toMsecs() - journalCheckedAt_.toMsecs() < kAliveRefreshMs)
        return;
    journalCheckedAt_ = now;
    RemoveHandedOverCalls();
    if (!callJournal_->InOrder()) {
        std::string error;
        ReportCallJournal(callJournal_->Repair(error), error);
    }
}

void TRodiZerad::RecoverCalls(const TJournalledCalls& leftover) {
    // The queued calls are read only when there is something to recover.
    const TQueuedCalls queued = leftover.empty() ? TQueuedCalls{} : ReadQueuedCalls(DataFolder());
    for (const auto& [id, call] : leftover) {
        // RecoverCall decides from the entry, the calls the queues already hold, and the time the
        // recording file was last written.
        const TRecoveredCall recovered = RecoverCall(call, queued, LastWritten(call.talk.locFile));
        LogRun("补交中断的通话 " + call.talk.guidVocID + " 号码:" + call.talk.CallerID +
               " 开始:" + QueueDateTimeText(call.talk.tmStart) + " -> " + recovered.outcome);
        SubmitCallRecords(recovered.callLog, recovered.recording);
        // Each recovered id goes through the same wait for the queues' disk as a live call.
        handedOver_.push_back(id);
        RemoveHandedOverCalls();
    }
}

void TRodiZerad::ReportCallJournal(bool written, const std::string& error) {
    // Only changes are reported: the first failure logs once and shows a box once, later failures
    // stay quiet, and the first success after a failure logs a line.
    if (written) {
        if (journalFailing_)
            LogRun("通话记录已写入磁盘");
        journalFailing_ = false;
        return;
    }
    if (journalFailing_)
        return;
    journalFailing_ = true;
    LogError(kTextJournalFailed + error);
    platform::ShowMessageBox(kTextJournalFailed + error);
}

}  // namespace agent
