// The recording upload worker: posts the queued recordings one at a time, in
// order, repeats the first until it has gone through, and then deletes the
// local file unless DelLocVocFile is 0. The queue is kept on disk while the
// program runs (a journal beside TAVocRecords.xml) and written to
// TAVocRecords.xml at an orderly end.
#pragma once

#include "client/callrecords/TVocFileInfo.h"
#include "client/callrecords/UploadSinks.h"
#include "client/service/UploadWorker.h"
#include "client/service/UploadWorkerOptions.h"

namespace service {

inline constexpr const char* kVocQueueFile = "TAVocRecords.xml";
inline constexpr const char* kVocJournalFile = "TAVocRecords.journal";
inline constexpr const char* kVocRoot = "VocRecords";

class TTrdUploadVocFile : public callrecords::IVocFileSink {
  public:
    // Loads what earlier runs left queued, then starts the thread. Freeing it
    // stops the thread (an upload in progress ends first) and saves the queue.
    explicit TTrdUploadVocFile(TUploadWorkerOptions options);

    void SubmitVocFile(const callrecords::TVocFileInfo& info) override;
    bool RecordsOnDisk() override { return worker_.RecordsOnDisk(); }

    std::size_t QueueLength() const { return worker_.QueueLength(); }
    callrecords::TQueueWaiting Waiting() const override { return worker_.Waiting(); }

  private:
    TUploadWorker<callrecords::TVocFileInfo> worker_;
};

}  // namespace service
