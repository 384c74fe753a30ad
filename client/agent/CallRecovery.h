// Finishing a call that an earlier run left in the call journal: what goes to
// the upload queues, with what was known when the program last ran.
#pragma once

#include <optional>
#include <string>

#include "client/agent/CallJournal.h"
#include "client/callrecords/TVocFileInfo.h"
#include "client/service/QueuedCalls.h"

namespace agent {

struct TRecoveredCall {
    std::optional<callrecords::TTalkInfo> callLog;
    std::optional<callrecords::TVocFileInfo> recording;
    std::string outcome;  // for the log: what became of the call
};

// A call that only rang becomes a missed call at its last moment known
// alive; a conversation ends at its last moment known alive, or at the last
// write of its recording when that is later; an outgoing call that never got
// to a conversation leaves nothing. What `queued` already names is not handed
// over again.
TRecoveredCall RecoverCall(const TJournalledCall& call, const service::TQueuedCalls& queued,
                           const std::optional<platform::DateTime>& recordingWritten);

}  // namespace agent
