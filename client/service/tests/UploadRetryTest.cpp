// How the upload workers wait while the service fails: a growing pause, a few
// log lines for a whole outage, and an immediate retry once the network is
// back or another request has gone through.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <memory>
#include <mutex>
#include <vector>

#include "client/service/TTrdUploadTalkLog.h"
#include "client/service/TTrdUploadVocFile.h"
#include "client/service/UploadWakeups.h"
#include "client/service/tests/ServiceFixture.h"
#include "client/service/tests/UploadTestSupport.h"

using service::TTrdUploadTalkLog;
using service::TTrdUploadVocFile;
using service::TUploadWorkerOptions;
using service::WakeUploadWorkers;

using namespace servicetest;
using Clock = std::chrono::steady_clock;

namespace {

class UploadRetryTest : public ServiceFixture {
  protected:
    // Answers 500 while `failing`, and notes when each request came.
    void failWhile(const std::atomic<bool>& failing) {
        server.setResponder([&](const TReceivedRequest&) {
            {
                std::lock_guard<std::mutex> lock(mutex);
                arrivals.push_back(Clock::now());
            }
            return failing ? TReply{500, ""} : TReply{200, "{\"State\":1000}"};
        });
    }
    std::vector<Clock::time_point> arrivalTimes() {
        std::lock_guard<std::mutex> lock(mutex);
        return arrivals;
    }

    TLoopbackHttpServer server;
    std::mutex mutex;
    std::vector<Clock::time_point> arrivals;
};

}  // namespace

TEST_F(UploadRetryTest, AnOutageBacksOffLogsOneRunAndLosesNothing) {
    std::atomic<bool> failing{true};
    failWhile(failing);
    TUploadWorkerOptions options = FastOptions(server.port());
    options.retryDelayMs = 10;
    options.maxRetryDelayMs = 160;
    options.failureSummaryMs = 200;
    auto worker = std::make_unique<TTrdUploadTalkLog>(options);
    for (int i = 0; i < 3; ++i)
        worker->SubmitTalkLog(MakeTalk(i));
    ASSERT_TRUE(runUntil([&] { return logCount("仍然失败") >= 3; }, 10000)) << allLog();
    failing = false;
    ASSERT_TRUE(runUntil([&] { return worker->QueueLength() == 0; }, 10000));
    worker.reset();
    loop.processPending();

    // The pause doubles: 10, 20, 40, 80, 160 ms, then stays at 160 ms.
    const auto times = arrivalTimes();
    ASSERT_GE(times.size(), 7u);
    const int expected[] = {10, 20, 40, 80, 160, 160};
    for (int i = 0; i < 6; ++i)
        EXPECT_GE(times[i + 1] - times[i], std::chrono::milliseconds(expected[i])) << i;

    // One line for the first failure, counts for the repeats, one for the end.
    EXPECT_EQ(logCount("<ERROR> 上传话单POST失败 <500> HTTP状态 500 话单 TelNo:n0"), 1) << allLog();
    const int failures = static_cast<int>(times.size()) - 3;
    EXPECT_LT(logCount("<ERROR> 仍然失败"), failures) << allLog();
    EXPECT_EQ(logCount("<WARN> 失败已结束 (共 " + std::to_string(failures) + " 次"), 1) << allLog();
    EXPECT_EQ(logCount("<ERROR>") + logCount("<WARN>"), 2 + logCount("<ERROR> 仍然失败"));

    // Every record once, in order, after the failed attempts of the first.
    std::vector<std::string> delivered;
    for (std::size_t i = failures; i < server.requests().size(); ++i)
        delivered.push_back(QueryValue(server.requests()[i].target, "TeleNumber"));
    EXPECT_EQ(delivered, (std::vector<std::string>{"n0", "n1", "n2"}));
}

TEST_F(UploadRetryTest, AWaitingRecordGoesAtOnceWhenTheNetworkIsBack) {
    std::atomic<bool> failing{true};
    failWhile(failing);
    TUploadWorkerOptions options = FastOptions(server.port());
    options.retryDelayMs = 60000;  // the first pause alone outlasts the test
    auto worker = std::make_unique<TTrdUploadTalkLog>(options);
    worker->SubmitTalkLog(MakeTalk(1));
    ASSERT_TRUE(server.waitForRequests(1, 5000));
    failing = false;
    WakeUploadWorkers();  // as the connectivity monitor does when the network comes back
    ASSERT_TRUE(runUntil([&] { return worker->QueueLength() == 0; }, 10000));
    EXPECT_EQ(server.requestCount(), 2u);
}

TEST_F(UploadRetryTest, AWaitingRecordingGoesAtOnceWhenACallLogGoesThrough) {
    std::atomic<bool> failing{true};
    failWhile(failing);
    TUploadWorkerOptions options = FastOptions(server.port());
    options.retryDelayMs = 60000;
    std::filesystem::create_directories(dir.file("VocFile"));
    const std::string path = dir.file("VocFile/a.mp3");
    testsupport::WriteFile(path, "ID3");
    auto recordings = std::make_unique<TTrdUploadVocFile>(options);
    recordings->SubmitVocFile({8001, "{a}", path});
    ASSERT_TRUE(server.waitForRequests(1, 5000));
    failing = false;
    auto callLogs = std::make_unique<TTrdUploadTalkLog>(FastOptions(server.port()));
    callLogs->SubmitTalkLog(MakeTalk(1));
    ASSERT_TRUE(runUntil([&] { return recordings->QueueLength() == 0; }, 10000));
    EXPECT_EQ(callLogs->QueueLength(), 0u);
    EXPECT_EQ(server.requestCount(), 3u);
}
