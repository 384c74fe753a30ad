// The call-log upload worker (M=1002): sends the queued call records one at a
// time, in order, and repeats the first until the service has taken it. The
// queue is kept on disk while the program runs (a journal beside
// TACallLogs.xml) and written to TACallLogs.xml at an orderly end.
#pragma once

#include <string>

#include "client/callrecords/TTalkInfo.h"
#include "client/callrecords/UploadSinks.h"
#include "client/service/UploadWorker.h"
#include "client/service/UploadWorkerOptions.h"

namespace service {

inline constexpr const char* kCallLogQueueFile = "TACallLogs.xml";
inline constexpr const char* kCallLogJournalFile = "TACallLogs.journal";
inline constexpr const char* kCallLogRoot = "CallLogs";

class TTrdUploadTalkLog : public callrecords::ICallLogSink {
  public:
    // Loads what earlier runs left queued, then starts the thread. Freeing it
    // stops the thread (a request in progress ends first) and saves the queue.
    explicit TTrdUploadTalkLog(TUploadWorkerOptions options);

    // On disk before it returns; kept in memory (and written later) when the
    // disk refuses it.
    void SubmitTalkLog(const callrecords::TTalkInfo& info) override;
    bool RecordsOnDisk() override { return worker_.RecordsOnDisk(); }

    std::size_t QueueLength() const { return worker_.QueueLength(); }
    callrecords::TQueueWaiting Waiting() const override { return worker_.Waiting(); }

    // The request address of one record.
    static std::string BuildUrl(const std::string& host, int port,
                                const callrecords::TTalkInfo& info, const std::string& signInGuid);

  private:
    TUploadWorker<callrecords::TTalkInfo> worker_;
};

}  // namespace service
