// The upload workers and the caller-information look-up against the demo
// service, the real HTTP peer, in-process on a loopback port.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>

#include "client/service/ApiSignature.h"
#include "client/service/JsonField.h"
#include "client/service/TTrdGetCallerInfo.h"
#include "client/service/TTrdUploadTalkLog.h"
#include "client/service/TTrdUploadVocFile.h"
#include "client/service/tests/ServiceFixture.h"
#include "client/service/tests/UploadTestSupport.h"
#include "tools/demo-service/src/DemoService.h"

using callrecords::TTalkInfo;
using service::GetJsonField;
using service::GetJsonText;
using service::TTrdGetCallerInfo;
using service::TTrdUploadTalkLog;
using service::TTrdUploadVocFile;
using service::WaitForOneShotWorkers;
using service::WM_TRD_CALLERINFO;

using namespace servicetest;

namespace {

// Each test gets a demo service on a port chosen by the system, with its data folder under the
// fixture's temporary directory. The tests connect through service->port().
class DemoServicePeerTest : public ServiceFixture {
  protected:
    void SetUp() override {
        ServiceFixture::SetUp();
        demo::DemoServiceOptions options;
        // Port 0 lets the system pick a free port, so tests can run side by side.
        options.port = 0;
        options.dataDir = dir.file("demo");
        options.dbPath = ":memory:";
        std::filesystem::create_directories(options.dataDir);
        service = std::make_unique<demo::DemoService>(options);
        std::string error;
        ASSERT_TRUE(service->start(error)) << error;
    }
    void TearDown() override {
        // The pointer is null if SetUp failed before creating the service, so stop is called only
        // on a real service.
        if (service)
            service->stop();
        ServiceFixture::TearDown();
    }
    // Adds a fault rule to the demo service for one path, with a mode and a count. A status fault
    // answers with 500.
    void failNext(const std::string& path, demo::FaultMode mode, int count) {
        demo::FaultRule rule;
        rule.path = path;
        rule.mode = mode;
        rule.status = 500;
        rule.count = count;
        service->faults().add(rule);
    }
    std::unique_ptr<demo::DemoService> service;
};

}  // namespace

// Two 500 answers and one dropped connection are set up in front of the call-log posts. All three
// records must still arrive, with their text intact and in submission order.
TEST_F(DemoServicePeerTest, CallLogsArriveInOrderThroughFailures) {
    failNext("/api.aspx", demo::FaultMode::kStatus, 2);
    failNext("/api.aspx", demo::FaultMode::kDrop, 1);
    auto worker = std::make_unique<TTrdUploadTalkLog>(FastOptions(service->port()));
    for (int i = 1; i <= 3; ++i) {
        TTalkInfo t = MakeTalk(i);
        // Spaces, '&', '=', '#' and '%' in field values check that the form encoding survives the
        // round trip to the service.
        t.UserName = "张三 & 李四";
        t.CompanyName = "A=B#C%";
        worker->SubmitTalkLog(t);
    }
    ASSERT_TRUE(runUntil([&] { return worker->QueueLength() == 0; }, 15000)) << allLog();
    // The worker is destroyed before the database is read, so it no longer works on its queue.
    worker.reset();
    auto logs = service->database().callLogs();
    ASSERT_EQ(logs.size(), 3u);
    // In the order the service stored them.
    std::sort(logs.begin(), logs.end(), [](const auto& a, const auto& b) { return a.id < b.id; });
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(logs[i].teleNumber, "n" + std::to_string(i + 1));
        EXPECT_EQ(logs[i].userName, "张三 & 李四");
        EXPECT_EQ(logs[i].companyName, "A=B#C%");
        EXPECT_EQ(logs[i].startTime, "2024-03-15 09:30:12");
        EXPECT_EQ(logs[i].busId, "8001");
        EXPECT_EQ(logs[i].voiceUri, "rec" + std::to_string(i + 1) + ".mp3");
    }
    // Delivers the log messages that the worker posted to the window, so the counts below see
    // them.
    loop.processPending();
    // Two 500s in a row are one run of failures, the dropped connection another.
    EXPECT_EQ(logCount("<ERROR> 上传话单POST失败 <500>"), 1) << allLog();
    EXPECT_EQ(logCount("<ERROR> 上传话单POST失败 <-1>"), 1) << allLog();
    EXPECT_EQ(logCount("<WARN> 失败已结束"), 2) << allLog();
}

TEST_F(DemoServicePeerTest, RecordingsAreStoredByteForByte) {
    failNext("/UploadFiles/demo.asp", demo::FaultMode::kStatus, 1);
    std::filesystem::create_directories(dir.file("VocFile"));
    const std::string path = dir.file("VocFile/{G-1}_20240315093012.mp3");
    std::string content;
    // Multiplying by 7, which has no common factor with 256, cycles through all 256 byte values
    // every 256 iterations. A byte-for-byte match therefore covers every byte value.
    for (int i = 0; i < 70000; ++i)
        content += static_cast<char>(i * 7);
    testsupport::WriteFile(path, content);
    auto worker = std::make_unique<TTrdUploadVocFile>(FastOptions(service->port()));
    worker->SubmitVocFile({8001, "{G-1}", path});
    ASSERT_TRUE(runUntil([&] { return worker->QueueLength() == 0; }, 15000)) << allLog();
    worker.reset();
    const auto recordings = service->database().recordings();
    ASSERT_EQ(recordings.size(), 1u);
    // The service records the full local path that was submitted as the file name.
    EXPECT_EQ(recordings[0].fileName, path);
    EXPECT_EQ(recordings[0].buid, "8001");
    EXPECT_EQ(testsupport::ReadFile(recordings[0].storedPath), content);
    loop.processPending();
    EXPECT_EQ(logCount("<ERROR> 上传语音文件异常-10:"), 1) << allLog();
}

TEST_F(DemoServicePeerTest, CallerInformationOfAKnownNumber) {
    // The lookup is started by a temporary object; its result arrives only as a WM_TRD_CALLERINFO
    // message to the test window.
    TTrdGetCallerInfo("127.0.0.1", service->port(), 8001, "13800138000", 3, window->handle());
    ASSERT_TRUE(runUntil([&] { return messages(WM_TRD_CALLERINFO).size() == 1; }));
    const std::string answer = messages(WM_TRD_CALLERINFO)[0].text;
    EXPECT_EQ(GetJsonField(answer, "State"), "1000") << answer;
    EXPECT_FALSE(GetJsonField(answer, "City").empty()) << answer;
    // Waits for the one-shot thread to finish, so it does not outlive the test.
    EXPECT_TRUE(WaitForOneShotWorkers(5000));
}

TEST_F(DemoServicePeerTest, CallerInformationAsIndentedJson) {
    // This setting makes the service indent its JSON. The answer then has "State": 1000 with a
    // space, and the field readers must still find each value.
    service->database().setSetting("CallerInfoJson", "spaced");
    TTrdGetCallerInfo("127.0.0.1", service->port(), 8001, "13800138000", 4, window->handle());
    ASSERT_TRUE(runUntil([&] { return messages(WM_TRD_CALLERINFO).size() == 1; }));
    const std::string answer = messages(WM_TRD_CALLERINFO)[0].text;
    ASSERT_NE(answer.find("\"State\": 1000"), std::string::npos) << answer;
    EXPECT_EQ(GetJsonField(answer, "State"), "1000") << answer;
    EXPECT_EQ(GetJsonText(answer, "Province"), "广东") << answer;
    EXPECT_EQ(GetJsonText(answer, "CompanyName"), "深圳星河贸易有限公司");
    EXPECT_EQ(GetJsonText(answer, "sNote"), "VIP客户");
    EXPECT_TRUE(WaitForOneShotWorkers(5000));
}
