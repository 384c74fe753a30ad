// The journal of the call in progress: from its first ring or off-hook until
// its records are in the upload queues, the call's record is on disk and kept
// current, so that a call cut short by a crash can be finished at the next
// start. One line per step ("A"), the latest line of a call counts; a call
// handed over gets its "D" line.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "client/callrecords/TTalkInfo.h"
#include "client/service/RecordJournal.h"
#include "platform/Clock.h"

namespace agent {

inline constexpr const char* kCallJournalFile = "TACallsInProgress.journal";

enum class TCallPhase {
    Ringing = 1,   // incoming, not answered
    Dialling = 2,  // off-hook, no conversation yet
    Talking = 3,   // in conversation
    Ended = 4,     // finished; `talk` is the final record
};

struct TJournalledCall {
    // The record as far as known: CallerID, TalkType, tmStart and locFile as
    // the call log would carry them if the call ended now.
    callrecords::TTalkInfo talk;
    TCallPhase phase = TCallPhase::Ringing;
    platform::DateTime alive;    // the last moment the program ran during the call
    bool withRecording = false;  // a recording goes with the call log

    bool operator==(const TJournalledCall&) const = default;
};

std::string EncodeJournalledCall(const TJournalledCall& call);
bool DecodeJournalledCall(const std::string& payload, TJournalledCall& call, std::string& error);

using TJournalledCalls = std::vector<std::pair<std::uint64_t, TJournalledCall>>;

class TCallJournal {
  public:
    explicit TCallJournal(std::string path);

    // What an earlier run left: the calls never handed over, by id (they stay
    // open until removed). Lines that cannot be used are counted in `damaged`.
    TJournalledCalls ReadLeftover(int& damaged, std::string& error);
    // Starts the journal for this run with the calls still open (synced,
    // folder included).
    bool Open(std::string& error);

    std::uint64_t NewId() { return nextId_++; }
    // Records the call's current state; false when it could not be written
    // (it is then written with the next change or Repair).
    bool Write(std::uint64_t id, const TJournalledCall& call, std::string& error);
    // The call is in the upload queues.
    bool Remove(std::uint64_t id, std::string& error);
    // After a failed write: writes the open calls again.
    bool Repair(std::string& error);
    bool InOrder() const { return inOrder_; }

    const std::string& path() const { return journal_.path(); }

  private:
    bool Append(const std::string& line, bool delivered, std::uint64_t id, std::string& error);

    service::TRecordJournal journal_;
    std::map<std::uint64_t, TJournalledCall> open_;
    std::uint64_t nextId_ = 1;
    bool inOrder_ = false;
};

}  // namespace agent
