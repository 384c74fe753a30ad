/*
 * Keeps the in-progress calls both in the open_ map and in an append-only TRecordJournal file.
 * Each change appends an "A" line with the encoded call, and a handed-over call gets a "D" line.
 * When appending fails, the file grows too big or inOrder_ is false, Repair rewrites the file from
 * open_. ReadLeftover must run before Open, because Open writes whatever open_ then holds.
 */
#include "client/agent/CallJournal.h"

#include <algorithm>

#include "client/service/QueueFileXml.h"
#include "client/service/RecordFields.h"
#include "platform/Paths.h"
#include "platform/Text.h"

using service::FieldFromXmlText;
using service::FieldToXmlText;
using service::ParseQueueDateTime;
using service::TalkInfoAttributes;
using service::TalkInfoFromFields;
using service::TFieldAttributes;
using service::TFieldValues;
using service::TJournalEntry;
using service::TJournalReplay;
using service::TJournalReplayKeeps;
using service::TRecordJournal;

namespace agent {

namespace {

// When the last open call is removed from a file larger than 64 KiB, the file is truncated instead
// of getting a "D" line.
constexpr long long kCompactBytes = 64 * 1024;
// Above 256 KiB a Write rewrites the file, so the repeated refreshes of a long call shrink to one
// line per open call.
constexpr long long kRewriteBytes = 256 * 1024;

// Alive keeps milliseconds, for example 2024-01-01 09:30:00.125 as text.
std::string AliveText(const platform::DateTime& t) {
    return platform::FormatDateTime("yyyy-MM-dd HH:mm:ss.zzz", t);
}

}  // namespace

std::string EncodeJournalledCall(const TJournalledCall& call) {
    TFieldAttributes attributes = TalkInfoAttributes(call.talk);
    attributes.emplace_back("Phase", std::to_string(static_cast<int>(call.phase)));
    attributes.emplace_back("Alive", AliveText(call.alive));
    attributes.emplace_back("WithRecording", call.withRecording ? "1" : "0");
    return FieldToXmlText(attributes);
}

// Phase must parse as an integer from 1 (Ringing) to 4 (Ended), so "0", "5" or "x" is rejected
// with the text in `error`.
bool DecodeJournalledCall(const std::string& payload, TJournalledCall& call, std::string& error) {
    TFieldValues values;
    if (!FieldFromXmlText(payload, values, error) || !TalkInfoFromFields(values, call.talk, error))
        return false;
    const auto phase = platform::ParseInt64(values["Phase"]);
    if (!phase || *phase < static_cast<int>(TCallPhase::Ringing) ||
        *phase > static_cast<int>(TCallPhase::Ended)) {
        error = "属性 Phase 无效: " + values["Phase"];
        return false;
    }
    call.phase = static_cast<TCallPhase>(*phase);
    const auto alive = ParseQueueDateTime(values["Alive"]);
    if (!alive) {
        error = "属性 Alive 不是日期时间: " + values["Alive"];
        return false;
    }
    call.alive = *alive;
    // Any value other than "1", including a missing attribute, reads as false.
    call.withRecording = values["WithRecording"] == "1";
    return true;
}

TCallJournal::TCallJournal(std::string path) : journal_(std::move(path)) {}

// A missing file yields no calls and no error, while a file that cannot be opened yields no calls
// and sets `error`.
TJournalledCalls TCallJournal::ReadLeftover(int& damaged, std::string& error) {
    damaged = 0;
    TJournalledCalls calls;
    if (!platform::FileExists(journal_.path()))
        return calls;
    const TJournalReplay replay =
        TRecordJournal::Replay(journal_.path(), TJournalReplayKeeps::LatestAdded);
    if (!replay.opened) {
        error = replay.error;
        return calls;
    }
    // New ids continue above every id in the file, so a recovered call and a new call never share
    // an id; ids 1, 4 and 7 give a next id of 8.
    nextId_ = std::max(nextId_, replay.maxId + 1);
    damaged = replay.damagedLines;
    for (const TJournalEntry& entry : replay.pending) {
        TJournalledCall call;
        std::string why;
        if (DecodeJournalledCall(entry.payload, call, why)) {
            open_[entry.id] = call;
            calls.emplace_back(entry.id, std::move(call));
        } else {
            // An entry that cannot be decoded is skipped and counted, and `error` keeps only the
            // reason of the last such entry.
            ++damaged;
            error = why;
        }
    }
    return calls;
}

bool TCallJournal::Open(std::string& error) {
    return Repair(error);
}

bool TCallJournal::Repair(std::string& error) {
    std::vector<TJournalEntry> entries;
    for (const auto& [id, call] : open_)
        entries.push_back({id, EncodeJournalledCall(call)});
    inOrder_ = journal_.Rewrite(entries, error);
    return inOrder_;
}

// The map is updated first, so a failed write is still covered by the rewrite in Repair.
bool TCallJournal::Write(std::uint64_t id, const TJournalledCall& call, std::string& error) {
    open_[id] = call;
    // A long call's refreshes are folded into one line now and then.
    if (inOrder_ && journal_.Size() <= kRewriteBytes &&
        journal_.AppendAdded(id, EncodeJournalledCall(call), error) && journal_.Healthy()) {
        return true;
    }
    return Repair(error);
}

bool TCallJournal::Remove(std::uint64_t id, std::string& error) {
    // An unknown or already removed id counts as success and writes nothing.
    if (open_.erase(id) == 0)
        return true;
    if (inOrder_ && open_.empty() && journal_.Size() > kCompactBytes)
        inOrder_ = journal_.Truncate(error);
    else if (inOrder_)
        inOrder_ = journal_.AppendDelivered(id, error) && journal_.Healthy();
    // After a failed truncate or "D" line, Repair rewrites the file from the remaining open calls.
    return inOrder_ || Repair(error);
}

}  // namespace agent
