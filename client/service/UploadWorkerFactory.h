// Creates the two upload workers for the agent.
#pragma once

#include "client/callrecords/UploadSinks.h"
#include "client/service/UploadWorkerOptions.h"

namespace service {

class TUploadWorkerFactory : public callrecords::IUploadWorkerFactory {
  public:
    // `base` supplies everything but host and port (time limits, data folder).
    explicit TUploadWorkerFactory(TUploadWorkerOptions base = {}) : base_(std::move(base)) {}

    std::unique_ptr<callrecords::ICallLogSink> CreateCallLogWorker(const std::string& host,
                                                                   int port) override;
    std::unique_ptr<callrecords::IVocFileSink> CreateVocFileWorker(const std::string& host,
                                                                   int port) override;

  private:
    TUploadWorkerOptions base_;
};

}  // namespace service
