/*
 * Gathers the guidVocID of every record the two upload queues hold, keeping call records and
 * recordings in separate sets. For each queue, both the journal and the queue file in the data
 * folder are read. Every id found in either file goes into that queue's set, so a record named in
 * both counts once.
 */
#include "client/service/QueuedCalls.h"

#include "client/service/QueueFileXml.h"
#include "client/service/RecordJournal.h"
#include "client/service/TTrdUploadTalkLog.h"
#include "client/service/TTrdUploadVocFile.h"
#include "platform/Paths.h"

namespace service {

namespace {

constexpr const char* kCallKey = "guidVocID";

// Ids are taken from pending and delivered entries alike. A payload that does not parse, or that
// lacks the id attribute, is skipped.
void AddJournalled(const std::string& path, std::set<std::string>& calls) {
    if (!platform::FileExists(path))
        return;
    const TJournalReplay replay = TRecordJournal::Replay(path);
    for (const auto* list : {&replay.pending, &replay.delivered}) {
        for (const TJournalEntry& entry : *list) {
            TFieldValues values;
            std::string error;
            if (FieldFromXmlText(entry.payload, values, error) && values.count(kCallKey))
                calls.insert(values.at(kCallKey));
        }
    }
}

void AddQueueFile(const std::string& path, const std::string& root, std::set<std::string>& calls) {
    if (!platform::FileExists(path))
        return;
    for (const TFieldValues& values : LoadQueueFile(path, root).fields) {
        if (values.count(kCallKey))
            calls.insert(values.at(kCallKey));
    }
}

}  // namespace

TQueuedCalls ReadQueuedCalls(const std::string& dataFolder) {
    EnsureXmlInitialised();
    TQueuedCalls queued;
    AddJournalled(dataFolder + kCallLogJournalFile, queued.callLogs);
    AddQueueFile(dataFolder + kCallLogQueueFile, kCallLogRoot, queued.callLogs);
    AddJournalled(dataFolder + kVocJournalFile, queued.recordings);
    AddQueueFile(dataFolder + kVocQueueFile, kVocRoot, queued.recordings);
    return queued;
}

}  // namespace service
