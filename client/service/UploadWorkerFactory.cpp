/*
 * Each call copies the base options, sets host and port, and constructs the concrete worker. That
 * constructor loads the queue left by earlier runs and starts the worker's thread, so uploading
 * begins as soon as the call returns.
 */
#include "client/service/UploadWorkerFactory.h"

#include "client/service/TTrdUploadTalkLog.h"
#include "client/service/TTrdUploadVocFile.h"

namespace service {

using callrecords::ICallLogSink;
using callrecords::IVocFileSink;

std::unique_ptr<ICallLogSink> TUploadWorkerFactory::CreateCallLogWorker(const std::string& host,
                                                                        int port) {
    // A fresh copy per worker leaves base_ unchanged for later calls.
    TUploadWorkerOptions options = base_;
    options.host = host;
    options.port = port;
    return std::make_unique<TTrdUploadTalkLog>(std::move(options));
}

std::unique_ptr<IVocFileSink> TUploadWorkerFactory::CreateVocFileWorker(const std::string& host,
                                                                        int port) {
    TUploadWorkerOptions options = base_;
    options.host = host;
    options.port = port;
    return std::make_unique<TTrdUploadVocFile>(std::move(options));
}

}  // namespace service
