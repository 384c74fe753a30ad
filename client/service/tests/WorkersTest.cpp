// The one-shot workers, the log hand-over and the connectivity monitor, with
// the manual loop as the user-interface thread and a real loopback server.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "client/core/TxtLog.h"
#include "client/service/ApiSignature.h"
#include "client/service/ConnectionProbe.h"
#include "client/service/TTrdGetAppURL.h"
#include "client/service/TTrdGetCallerInfo.h"
#include "client/service/TTrdInternetCheckConnection.h"
#include "client/service/TTrdLogin.h"
#include "client/service/WorkerLog.h"
#include "client/service/tests/ServiceFixture.h"
#include "tests/support/TempDir.h"

using core::IniWriteInteger;
using core::IniWriteString;
using core::kDefaultProbeAddress;
using core::kSectionBizAgent;
using core::SetProcessLog;
using core::TTxtLog;
using service::AttachWorkerLogForTests;
using service::ConnectivityProbeAddress;
using service::DetachWorkerLog;
using service::LogWorkerError;
using service::LogWorkerMsg;
using service::LogWorkerWarn;
using service::Md5Hex;
using service::PostLogLine;
using service::ResetClosingForTests;
using service::SetClosing;
using service::SetSignInGuid;
using service::SplitProbeAddress;
using service::TAppUrlRequest;
using service::TConnectivityOptions;
using service::TTrdGetAppURL;
using service::TTrdGetCallerInfo;
using service::TTrdInternetCheckConnection;
using service::TTrdLogin;
using service::WaitForOneShotWorkers;
using service::WM_TRD_APPLOGIN;
using service::WM_TRD_CALLERINFO;
using service::WM_TRD_ENTERPRISE;
using service::WM_TRD_LOGIN;
using service::WM_TRD_NETSTATE;
using service::WM_TRD_VERINFO;

using namespace servicetest;

namespace {

// Fails the test unless every one-shot worker ends within 10 s, and waits for that before the base
// teardown.
class WorkersTest : public ServiceFixture {
  protected:
    void TearDown() override {
        EXPECT_TRUE(WaitForOneShotWorkers(10000));
        ServiceFixture::TearDown();
    }
    // The server's loopback address with the given path; by default M=1000 on api.aspx.
    std::string url(const std::string& path = "/api.aspx?M=1000") const {
        return "http://127.0.0.1:" + std::to_string(server.port()) + path;
    }
    TLoopbackHttpServer server;
};

}  // namespace

TEST_F(WorkersTest, LoginPostsTheAnswerWithItsSequenceNumber) {
    // Only the request whose target contains seq=2 succeeds; the other gets status 500.
    server.setResponder([](const TReceivedRequest& r) {
        return r.target.find("seq=2") != std::string::npos ? TReply{200, "{\"State\":1000}"}
                                                           : TReply{500, "oops"};
    });
    TTrdLogin(1, url("/api.aspx?seq=1"), window->handle());
    TTrdLogin(2, url("/api.aspx?seq=2"), window->handle());
    ASSERT_TRUE(runUntil([&] { return messages(WM_TRD_LOGIN).size() == 2; }));
    // Answers are keyed by wParam, which carries each login's sequence number, because the two
    // workers can finish in either order.
    std::map<std::intptr_t, std::string> bySeq;
    for (const auto& m : messages(WM_TRD_LOGIN)) {
        EXPECT_TRUE(m.hadPayload);
        bySeq[m.wParam] = m.text;
    }
    EXPECT_EQ(bySeq[1], "");  // status 500: a block of one zero byte
    EXPECT_EQ(bySeq[2], "{\"State\":1000}");
}

TEST_F(WorkersTest, LoginToAnUnreachableHostPostsNothingAndLogsOneError) {
    TTrdLogin(1, "http://127.0.0.1:" + std::to_string(ClosedPort()) + "/api.aspx",
              window->handle());
    // A failed connection posts no WM_TRD_LOGIN at all. The one error line arrives only after the
    // workers end and the loop runs.
    ASSERT_TRUE(WaitForOneShotWorkers(10000));
    loop.processPending();
    EXPECT_TRUE(messages(WM_TRD_LOGIN).empty());
    ASSERT_EQ(logLines().size(), 1u);
    EXPECT_EQ(logLines()[0].rfind("<ERROR> 登录操作异常<-1>:xmlHttp-Send异常:", 0), 0u)
        << logLines()[0];
}

// Three requests go to the live server and one to a closed port. Each request yields exactly one
// message of its kind, including the failed one, for four in all.
TEST_F(WorkersTest, GetAppUrlAlwaysAnswersWithTheMessageOfItsKind) {
    server.setReply({200, "{\"State\":1000,\"k\":1}"});
    TTrdGetAppURL(TAppUrlRequest::Enterprise, url(), window->handle());
    TTrdGetAppURL(TAppUrlRequest::AppLogin, url(), window->handle());
    TTrdGetAppURL(TAppUrlRequest::VerInfo, url("/ver.json"), window->handle());
    const std::string dead =
        "http://127.0.0.1:" + std::to_string(ClosedPort()) + "/api.aspx?M=1021";
    TTrdGetAppURL(TAppUrlRequest::Enterprise, dead, window->handle());
    ASSERT_TRUE(runUntil([&] { return posted.size() == 4; }));
    EXPECT_EQ(messages(WM_TRD_APPLOGIN).size(), 1u);
    EXPECT_EQ(messages(WM_TRD_VERINFO).size(), 1u);
    ASSERT_EQ(messages(WM_TRD_ENTERPRISE).size(), 2u);
    for (const auto& m : messages(WM_TRD_ENTERPRISE)) {
        // Success posts wParam 1 with the body. Failure posts -1 with text that names the URL and
        // ends with ']'.
        if (m.wParam == 1) {
            EXPECT_EQ(m.text, "{\"State\":1000,\"k\":1}");
        } else {
            EXPECT_EQ(m.wParam, -1);
            const std::string prefix = "网络操作异常<-1>:[url] " + dead + " [xmlHttp-Send异常:";
            EXPECT_EQ(m.text.rfind(prefix, 0), 0u) << m.text;
            EXPECT_EQ(m.text.back(), ']');
        }
    }
}

TEST_F(WorkersTest, CallerInfoSendsTheExactRequestAndPostsTheAnswer) {
    // The guid is set with quote characters to show their encoding in the target.
    SetSignInGuid("\"ab12\"");
    server.setReply({200, "{\"State\":1000,\"City\":\"x\"}"});
    TTrdGetCallerInfo("127.0.0.1", server.port(), 8001, "13800138000", 7, window->handle());
    SetSignInGuid("changed later");  // the worker took its copy at construction
    ASSERT_TRUE(runUntil([&] { return messages(WM_TRD_CALLERINFO).size() == 1; }));
    const auto m = messages(WM_TRD_CALLERINFO)[0];
    EXPECT_EQ(m.wParam, 7);
    EXPECT_EQ(m.text, "{\"State\":1000,\"City\":\"x\"}");
    ASSERT_EQ(server.requestCount(), 1u);
    // KEY is the MD5 hex of "M=1001&AgentID=8001" only; the phone number and guid are not part of
    // it. The quotes in the guid go out as %22.
    EXPECT_EQ(server.requests()[0].target, "/api.aspx?KEY=" + Md5Hex("M=1001&AgentID=8001") +
                                               "&M=1001&AgentID=8001&TeleNumber=13800138000"
                                               "&Guid=%22ab12%22");
    // Resets the global sign-in guid so later tests start without it.
    SetSignInGuid("");
}

// A 404 and a refused connection both post empty text. Only the refusal writes a log line, so
// exactly one is expected.
TEST_F(WorkersTest, CallerInfoFailuresPostAnEmptyAnswer) {
    server.setReply({404, "gone"});
    TTrdGetCallerInfo("127.0.0.1", server.port(), 1, "010", 1, window->handle());
    TTrdGetCallerInfo("127.0.0.1", ClosedPort(), 1, "010", 2, window->handle());
    ASSERT_TRUE(runUntil([&] { return messages(WM_TRD_CALLERINFO).size() == 2; }));
    for (const auto& m : messages(WM_TRD_CALLERINFO))
        EXPECT_EQ(m.text, "");
    ASSERT_TRUE(runUntil([&] { return logLines().size() == 1; }));
    EXPECT_EQ(logLines()[0].rfind("<ERROR> 取云电话本操作异常<-1>:xmlHttp-Send异常:", 0), 0u);
}

TEST_F(WorkersTest, WorkersThatOutliveTheirWindowTouchNothingFreed) {
    TReply slow{200, "late"};
    // The 300 ms delay keeps every worker running past the end of the block below, which destroys
    // the window. The handler fails the test if anything is delivered.
    slow.delayMs = 300;
    server.setReply(slow);
    {
        platform::MessageTarget shortLived(loop, [](platform::Message&) { ADD_FAILURE(); });
        for (int i = 0; i < 5; ++i) {
            TTrdLogin(i, url(), shortLived.handle());
            TTrdGetCallerInfo("127.0.0.1", server.port(), 1, "1", i, shortLived.handle());
            TTrdGetAppURL(TAppUrlRequest::VerInfo, url(), shortLived.handle());
        }
    }
    // The blocks posted to the vanished window are freed undelivered (the
    // address-sanitizer build checks for leaks).
    ASSERT_TRUE(WaitForOneShotWorkers(10000));
    loop.processPending();
    // 5 rounds of 3 workers give 15 requests, all of which still reach the server.
    EXPECT_EQ(server.requestCount(), 15u);
}

TEST_F(WorkersTest, LogHandOverHonoursEnableLogAndSkipsEmptyLines) {
    // With EnableLog set to 0, only MSG lines are dropped; ERROR and WARN lines still pass. An
    // empty line is skipped whatever the setting, and order is kept.
    IniWriteInteger(kSectionBizAgent, "EnableLog", 0);
    LogWorkerMsg("dropped");
    LogWorkerError("kept");
    LogWorkerWarn("warned");
    PostLogLine("");
    IniWriteInteger(kSectionBizAgent, "EnableLog", 1);
    LogWorkerMsg("shown");
    loop.processPending();
    EXPECT_EQ(logLines(),
              (std::vector<std::string>{"<ERROR> kept", "<WARN> warned", "<MSG> shown"}));
}

// While closing, a line from another thread is written straight to the process log in the form "]
// <ERROR> text\r\n" instead of being posted. After DetachWorkerLog, lines are dropped.
TEST_F(WorkersTest, WhileClosingLinesGoStraightToTheLogFile) {
    TTxtLog log;
    log.LogDir = "Log";
    log.LogName = "RodiZerad";
    SetProcessLog(&log);
    SetClosing();
    std::thread([] { LogWorkerError("直接写入"); }).join();
    DetachWorkerLog();
    LogWorkerError("after the log is gone");
    // Restores the attached log, the process log and the closing flag so later tests see the
    // normal hand-over.
    AttachWorkerLogForTests();
    SetProcessLog(nullptr);
    ResetClosingForTests();
    loop.processPending();
    EXPECT_TRUE(logLines().empty());
    const std::string file = testsupport::ReadFile(log.currentFileName());
    EXPECT_NE(file.find("] <ERROR> 直接写入\r\n"), std::string::npos) << file;
    EXPECT_EQ(file.find("after the log is gone"), std::string::npos);
}

// Scheme defaults give 80 for http and 443 for https. Brackets are removed from an IPv6 host, and
// a bare host:port is accepted. Port 0, ports above 65535, an empty host and an empty address all
// fail.
TEST(ConnectionProbeTest, SplitsProbeAddresses) {
    struct Case {
        std::string address;
        bool ok;
        std::string host;
        int port;
    };
    const Case cases[] = {
        {"http://www.example.com/", true, "www.example.com", 80},
        {"https://example.com", true, "example.com", 443},
        {"http://127.0.0.1:8081/x?y", true, "127.0.0.1", 8081},
        {"http://[::1]:81/", true, "::1", 81},
        {"127.0.0.1:99", true, "127.0.0.1", 99},
        {"http://h:0/", false, "", 0},
        {"http://h:99999/", false, "", 0},
        {"http:///", false, "", 0},
        {"", false, "", 0},
    };
    for (const auto& c : cases) {
        std::string host;
        int port = 0;
        EXPECT_EQ(SplitProbeAddress(c.address, host, port), c.ok) << c.address;
        // Host and port are compared only for addresses that split.
        if (c.ok) {
            EXPECT_EQ(host, c.host) << c.address;
            EXPECT_EQ(port, c.port) << c.address;
        }
    }
}

// The monitor posts only when the state changes. The first check posts 1 without a payload,
// stopping the server posts 0, and a new server on the same port posts 1 again.
TEST_F(WorkersTest, MonitorReportsOnlyChangesAndStopsPromptly) {
    auto probe = std::make_unique<TLoopbackHttpServer>();
    const int port = probe->port();
    const std::string address = "http://127.0.0.1:" + std::to_string(port) + "/";
    // A short check limit and short waits let each change show up quickly and let Stop be noticed
    // fast.
    TConnectivityOptions fast;
    fast.checkTimeoutMs = 500;
    fast.waitSlices = 2;
    fast.sliceMs = 50;
    TTrdInternetCheckConnection monitor(window->handle(), address, fast);
    ASSERT_TRUE(runUntil([&] { return messages(WM_TRD_NETSTATE).size() == 1; }));
    EXPECT_EQ(messages(WM_TRD_NETSTATE)[0].wParam, 1);
    EXPECT_FALSE(messages(WM_TRD_NETSTATE)[0].hadPayload);
    // Several more checks, no change: nothing more arrives.
    loop.waitAndProcess(std::chrono::milliseconds(400));
    EXPECT_EQ(messages(WM_TRD_NETSTATE).size(), 1u);

    probe.reset();  // the "cable" is pulled
    ASSERT_TRUE(runUntil([&] { return messages(WM_TRD_NETSTATE).size() == 2; }));
    EXPECT_EQ(messages(WM_TRD_NETSTATE)[1].wParam, 0);

    TLoopbackHttpServer back(port);
    ASSERT_TRUE(runUntil([&] { return messages(WM_TRD_NETSTATE).size() == 3; }));
    EXPECT_EQ(messages(WM_TRD_NETSTATE)[2].wParam, 1);

    const auto start = std::chrono::steady_clock::now();
    monitor.Stop();
    EXPECT_TRUE(monitor.WaitUntilEnded(3000));
    // Stop plus the wait must take under 2 s with these short waits.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
}

// The refused connection makes the first state 0 almost at once.
TEST_F(WorkersTest, MonitorObjectMayGoWhileItsThreadStillChecks) {
    TConnectivityOptions options;
    options.checkTimeoutMs = 300;
    // A closed loopback port answers at once with a refusal.
    auto monitor = std::make_unique<TTrdInternetCheckConnection>(
        window->handle(), "http://127.0.0.1:" + std::to_string(ClosedPort()) + "/", options);
    ASSERT_TRUE(runUntil([&] { return messages(WM_TRD_NETSTATE).size() == 1; }));
    EXPECT_EQ(messages(WM_TRD_NETSTATE)[0].wParam, 0);
    monitor.reset();  // stops without waiting; the thread ends on its own
    // The sleep lets the thread run on after its object is freed, while the test is still alive.
    std::this_thread::sleep_for(std::chrono::milliseconds(250));
}

TEST_F(WorkersTest, ProbeAddressIsASettingWithADefault) {
    // Without a NetProbeUrl in the BizAgent section, the default address is used.
    EXPECT_EQ(ConnectivityProbeAddress(), kDefaultProbeAddress);
    IniWriteString(kSectionBizAgent, "NetProbeUrl", "http://127.0.0.1:9/");
    EXPECT_EQ(ConnectivityProbeAddress(), "http://127.0.0.1:9/");
}
