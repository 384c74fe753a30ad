/*
 * Turns a journalled call from an earlier run into the call log and recording still to queue, plus
 * a text for the log. The phase decides the call's end time and type. Items already named in
 * `queued`, keyed by guidVocID, are left out.
 */
#include "client/agent/CallRecovery.h"

#include "client/callrecords/CallTypeName.h"

using service::TQueuedCalls;

namespace agent {

using callrecords::CallTypeName;
using callrecords::kCallTypeMissed;
using callrecords::TTalkInfo;
using callrecords::TVocFileInfo;

TRecoveredCall RecoverCall(const TJournalledCall& call, const TQueuedCalls& queued,
                           const std::optional<platform::DateTime>& recordingWritten) {
    TRecoveredCall recovered;
    TTalkInfo talk = call.talk;
    // Dialling returns before any outcome type is added, and Ended keeps the journalled record
    // unchanged.
    switch (call.phase) {
        case TCallPhase::Dialling:
            recovered.outcome = "呼出未接通,无话单";
            return recovered;
        case TCallPhase::Ringing:
            talk.TalkType = kCallTypeMissed;
            talk.tmStart = talk.tmEnd = call.alive;
            talk.locFile.clear();
            break;
        case TCallPhase::Talking:
            talk.tmEnd = call.alive;
            // For example, with alive at 10:00:05 and the recording last written at 10:00:09, the
            // call ends at 10:00:09.
            if (recordingWritten && recordingWritten->toMsecs() > talk.tmEnd.toMsecs())
                talk.tmEnd = *recordingWritten;
            break;
        case TCallPhase::Ended:
            break;
    }
    recovered.outcome = CallTypeName(talk.TalkType);
    if (queued.callLogs.count(talk.guidVocID)) {
        recovered.outcome += ",话单已在上传队列";
    } else {
        recovered.callLog = talk;
    }
    // A missed call never carries a recording, and a Ringing call also has its locFile cleared
    // above.
    const bool withRecording = call.withRecording && talk.TalkType != kCallTypeMissed;
    if (withRecording && queued.recordings.count(talk.guidVocID)) {
        recovered.outcome += ",录音已在上传队列";
    } else if (withRecording) {
        recovered.recording = TVocFileInfo{talk.UserID, talk.guidVocID, talk.locFile};
    }
    return recovered;
}

}  // namespace agent
