/*
 * Reads the records waiting in a data folder's upload queues without writing anything.
 * ReadUploadBacklog runs ReadQueue for the call-log queue and the recording queue. ReadQueue uses
 * the journal's pending entries when the journal opens, and the queue file otherwise. An entry
 * that fails to parse or convert is noted in problems and skipped, so one bad entry never hides
 * the rest. WaitingSince supplies the start time that WaitingIn reports for a queue's first
 * record.
 */
#include "client/service/UploadBacklog.h"

#include <sys/stat.h>

#include <ctime>

#include "client/service/QueueFileXml.h"
#include "client/service/RecordFields.h"
#include "client/service/RecordJournal.h"
#include "client/service/TTrdUploadTalkLog.h"
#include "client/service/TTrdUploadVocFile.h"
#include "platform/Paths.h"

namespace service {

using callrecords::TTalkInfo;
using callrecords::TVocFileInfo;

platform::DateTime WaitingSince(const TTalkInfo& info) {
    return info.tmEnd;
}

// Uses the file's modification time in local time; a failed stat or conversion gives no time.
std::optional<platform::DateTime> WaitingSince(const TVocFileInfo& info) {
    struct stat st {};
    if (::stat(info.locFile.c_str(), &st) != 0)
        return std::nullopt;
    std::tm tm{};
    if (::localtime_r(&st.st_mtime, &tm) == nullptr)
        return std::nullopt;
    // struct tm counts years from 1900 and months from 0, hence the offsets; seconds have no
    // fraction here, so the last field is 0.
    return platform::DateTime{tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour,
                              tm.tm_min,         tm.tm_sec,     0};
}

namespace {

// One queue's records: the journal's pending entries, else the queue file's fields.
template <class Record, class FromFields>
std::vector<Record> ReadQueue(const std::string& folder, const std::string& journalName,
                              const std::string& fileName, const char* root, FromFields fromFields,
                              std::string& source, std::vector<std::string>& problems) {
    const std::string journal = folder + journalName;
    const std::string queueFile = folder + fileName;
    std::vector<TFieldValues> fields;
    bool fromJournal = false;
    // A journal that exists but cannot be opened adds a problem, and the queue file is read
    // instead.
    if (platform::FileExists(journal)) {
        const TJournalReplay replay = TRecordJournal::Replay(journal);
        // An opened journal wins even with no pending entries: the list is then empty with the
        // journal as source, and the queue file is not consulted.
        if (replay.opened) {
            fromJournal = true;
            source = journalName;
            if (replay.damagedLines > 0)
                problems.push_back(journalName + ": " + std::to_string(replay.damagedLines) +
                                   " 行不完整");
            // Each pending payload is parsed on its own, so a damaged one is skipped with its
            // error and the others still count.
            for (const TJournalEntry& entry : replay.pending) {
                TFieldValues values;
                std::string error;
                if (FieldFromXmlText(entry.payload, values, error))
                    fields.push_back(std::move(values));
                else
                    problems.push_back(journalName + ": " + error);
            }
        } else {
            problems.push_back(journalName + ": " + replay.error);
        }
    }
    // A queue file with any status other than the three handled adds no problem and leaves the
    // source empty.
    if (!fromJournal) {
        TQueueFileLoad load = LoadQueueFile(queueFile, root);
        if (load.status == TQueueFileLoad::Status::Loaded) {
            source = fileName;
            fields = std::move(load.fields);
        } else if (load.status == TQueueFileLoad::Status::Unreadable) {
            problems.push_back(fileName + ": " + load.error);
        } else if (load.status == TQueueFileLoad::Status::WrongRoot) {
            problems.push_back(fileName + ": 根节点是 " + load.rootName);
        }
    }
    std::vector<Record> records;
    // Conversion errors are tagged with the source that supplied the fields.
    for (const TFieldValues& values : fields) {
        Record record;
        std::string error;
        if (fromFields(values, record, error))
            records.push_back(std::move(record));
        else
            problems.push_back(source + ": " + error);
    }
    return records;
}

}  // namespace

TUploadBacklog ReadUploadBacklog(const std::string& dataFolder) {
    // XML support is set up before either queue is parsed.
    EnsureXmlInitialised();
    TUploadBacklog backlog;
    backlog.callLogs =
        ReadQueue<TTalkInfo>(dataFolder, kCallLogJournalFile, kCallLogQueueFile, kCallLogRoot,
                             TalkInfoFromFields, backlog.callLogSource, backlog.problems);
    backlog.recordings =
        ReadQueue<TVocFileInfo>(dataFolder, kVocJournalFile, kVocQueueFile, kVocRoot,
                                VocFileInfoFromFields, backlog.recordingSource, backlog.problems);
    return backlog;
}

}  // namespace service
