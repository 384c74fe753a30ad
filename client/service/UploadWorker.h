// What the two upload workers share: a queue of records kept on disk while the
// program runs (a journal beside the queue file) and written to the queue file
// at an orderly end, and a thread that sends the first record until it has
// gone through, waiting longer after each failure.
#pragma once

#include <unistd.h>

#include <chrono>
#include <exception>
#include <string>
#include <vector>

#include "client/callrecords/QueueWaiting.h"
#include "client/core/Configuration.h"
#include "client/service/FailureRunLog.h"
#include "client/service/HttpRequest.h"
#include "client/service/JournalRetry.h"
#include "client/service/PersistentQueue.h"
#include "client/service/QueueFileRecovery.h"
#include "client/service/QueueFileXml.h"
#include "client/service/RetryBackoff.h"
#include "client/service/StoppableThread.h"
#include "client/service/UploadBacklog.h"
#include "client/service/UploadWakeups.h"
#include "client/service/UploadWorkerOptions.h"
#include "client/service/WorkerLog.h"
#include "platform/Paths.h"

namespace service {

// What became of one attempt to send a record.
enum class TDelivery {
    Delivered,  // the service took it
    Dropped,    // it cannot be sent and leaves the queue
    Failed,     // it stays first in the queue and is sent again
};

// What sets one upload worker apart: its record, its files and log texts, and
// how it sends a record.
template <class Record>
struct TUploadWorkerKind {
    const char* queueFile;    // in the data folder
    const char* journalFile;  // in the data folder
    const char* root;         // the queue file's root element
    TQueueFileTexts fileTexts;
    TFieldAttributes (*attributes)(const Record&);
    bool (*fromFields)(const TFieldValues&, Record&, std::string& error);
    // Logged for a queue file's entry that cannot be read back.
    std::string (*childFailureLine)(const Record&, const std::string& error);
    const char* notOnDisk;    // the queue cannot be written to disk: before the error
    const char* onDiskAgain;  // the queue is on disk again
    const char* saveFailed;   // the queue file cannot be written: before the error
    const char* savedBefore;  // the queue file was written: before the count...
    const char* savedAfter;   // ...and after it
    // Sends one record; the failure's log text goes to `failure`.
    TDelivery (*send)(const TUploadWorkerOptions&, const Record&, std::string& failure);
    void (*removed)(const Record&);  // after a record left the queue; may be null
};

template <class Record>
class TUploadWorker {
  public:
    // Loads what earlier runs left queued, then starts the thread.
    TUploadWorker(const TUploadWorkerKind<Record>& kind, TUploadWorkerOptions options)
        : kind_(kind),
          options_(std::move(options)),
          queueFile_(Folder() + kind_.queueFile),
          queue_(
              Folder() + kind_.journalFile, queueFile_,
              [attributes = kind_.attributes](const Record& record) {
                  return FieldToXmlText(attributes(record));
              },
              options_.syncEachSubmit),
          backoff_(options_.retryDelayMs, options_.maxRetryDelayMs),
          failures_(std::chrono::milliseconds(options_.failureSummaryMs)) {
        EnsureXmlInitialised();
        EnsureCurlInitialised();
        LoadQueue();
        thread_.Start([this] { Run(); });
    }
    // Stops the thread (a request in progress ends first) and saves the queue.
    ~TUploadWorker() { thread_.StopAndJoin(); }
    TUploadWorker(const TUploadWorker&) = delete;
    TUploadWorker& operator=(const TUploadWorker&) = delete;

    // On disk before it returns; false with the error when the disk refuses
    // it: it is then kept in memory and written later.
    bool Submit(const Record& record, std::string& error) {
        try {
            return queue_.Submit(record, error);
        } catch (const std::exception& e) {
            error = e.what();
            return false;
        }
    }
    bool RecordsOnDisk() { return queue_.SyncToDisk(); }
    std::size_t QueueLength() const { return queue_.Size(); }
    callrecords::TQueueWaiting Waiting() const { return WaitingIn(queue_); }

  private:
    std::string Folder() const {
        return options_.dataFolder.empty() ? core::DataFolder() : options_.dataFolder;
    }

    void LoadQueue() {
        TRecoveredQueue<Record> recovered =
            RecoverQueue<Record>(queue_.JournalPath(), queueFile_, kind_.root, kind_.fileTexts,
                                 kind_.fromFields, kind_.childFailureLine);
        std::string error;
        if (!queue_.Start(std::move(recovered.entries), recovered.fromJournal, recovered.usedIds,
                          error)) {
            LogWorkerError(kind_.notOnDisk + error);
        }
    }

    // After a disk failure: writes the queue out again now and then.
    void KeepJournal() {
        RetryJournalWhenDue(queue_, lastPersistTry_, options_.persistRetryMs, kind_.onDiskAgain);
    }

    void Run() {
        while (!thread_.StopRequested()) {
            KeepJournal();
            Record current;
            if (!queue_.Front(current)) {
                thread_.WaitFor(options_.idlePollMs);
                continue;
            }
            std::string failure;
            const TDelivery delivery = kind_.send(options_, current, failure);
            if (delivery == TDelivery::Failed) {
                failures_.Failed(failure, TFailureRunLog::Clock::now());
                thread_.WaitFor(backoff_.NextDelayMs());
                continue;
            }
            queue_.PopFront();
            if (kind_.removed)
                kind_.removed(current);
            if (delivery == TDelivery::Delivered)
                Delivered();
        }
        SaveQueue();
    }

    // A record went through: the failures end, the next one goes at once, and
    // the other worker retries at once.
    void Delivered() {
        failures_.Succeeded(TFailureRunLog::Clock::now());
        backoff_.Reset();
        wakeup_.WakeOthers();
    }

    void SaveQueue() {
        const std::vector<Record> records = queue_.Snapshot();
        if (records.empty()) {
            if (platform::FileExists(queueFile_) && ::unlink(queueFile_.c_str()) == 0) {
                SyncParentFolder(queueFile_);
            }
            queue_.RemoveJournal();
            return;
        }
        std::vector<TFieldAttributes> fields;
        fields.reserve(records.size());
        for (const Record& record : records)
            fields.push_back(kind_.attributes(record));
        std::string error;
        if (!SaveQueueFile(queueFile_, kind_.root, fields, error)) {
            LogWorkerError(kind_.saveFailed + error);
            queue_.CloseJournal();
            return;
        }
        queue_.RemoveJournal();
        LogWorkerMsg(kind_.savedBefore + std::to_string(records.size()) + kind_.savedAfter);
    }

    const TUploadWorkerKind<Record>& kind_;
    const TUploadWorkerOptions options_;
    const std::string queueFile_;
    TPersistentQueue<Record> queue_;
    std::chrono::steady_clock::time_point lastPersistTry_{};
    TRetryBackoff backoff_;
    TFailureRunLog failures_;
    TStoppableThread thread_;
    TUploadWakeup wakeup_{[this] { thread_.Wake(); }};  // gone before thread_
};

}  // namespace service
