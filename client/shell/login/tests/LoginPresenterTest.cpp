/*
 * Drives the login presenter through start-up, the version check and upgrade, the enterprise
 * look-up, the application sign-in, the hand-over to the main window and the remembered password.
 * LoginPresenterTest uses the in-process demo service for both version and sign-in.
 * SignInAnswersTest uses a loopback server whose look-up and application bodies each case sets,
 * and RememberedPasswordTest plugs in MemoryPasswordStore. Each test writes configuration, calls
 * Create, then drives StartUp or OnVersionAnswer. Settle lets real HTTP answers reach the manual
 * loop, and time moves only through TickSeconds.
 */
#include <sys/stat.h>

#include <regex>

#include <nlohmann/json.hpp>

#include "client/service/ApiSignature.h"
#include "client/service/tests/LoopbackHttpServer.h"
#include "client/shell/login/SignInAddresses.h"
#include "client/shell/login/tests/LoginFixture.h"
#include "tools/demo-service/src/DemoService.h"

using core::IniReadString;
using core::kSectionBizAgent;
using core::ServiceHostPort;
using core::SignInContext;
using core::StartupFlags;
using core::TAppInfo;
using core::TSignInContext;
using core::VersionCheckAsker;
using service::IsClosing;
using service::Md5Hex;
using service::TAppUrlRequest;
using shell::EnterpriseLookupUrl;
using shell::kBuiltInProviderName;
using shell::kBuiltInProviderUrl;
using shell::kUpgraderFileName;
using shell::kVersionDocumentPath;

namespace {

using servicetest::TLoopbackHttpServer;
using servicetest::TReply;

// The demo service in-process, offering the given versions.
std::unique_ptr<demo::DemoService> StartDemo(const std::string& offered = "[]") {
    demo::DemoServiceOptions o;
    o.port = 0;
    o.dbPath = ":memory:";
    o.settings = {{"OfferedVersions", offered}};
    auto service = std::make_unique<demo::DemoService>(o);
    std::string error;
    // EXPECT, not ASSERT, because gtest's ASSERT macros only work in functions returning void.
    EXPECT_TRUE(service->start(error)) << error;
    return service;
}

class LoginPresenterTest : public LoginFixture {
  protected:
    // Must run before Create, because the presenter reads the version address from configuration.
    void UseDemo(const std::string& offered = "[]") {
        demo = StartDemo(offered);
        PointVersionAt(demo->baseUrl() + kVersionDocumentPath);
    }
    // Each pass advances the fake clock by 1000 and fires the timer once, so the countdown text
    // drops by one per pass.
    void TickSeconds(int n) {
        for (int i = 0; i < n; ++i) {
            clock.advance(1000);
            timer->tick();
        }
    }
    std::unique_ptr<demo::DemoService> demo;
};

TEST_F(LoginPresenterTest, StartWithoutNetworkCountsDownAndRetries) {
    // Nothing listens on ClosedPort, so the version request fails with a network error.
    PointVersionAt("http://127.0.0.1:" + std::to_string(servicetest::ClosedPort()) + "/v/");
    Create();
    presenter->StartUp();
    EXPECT_FALSE(view.loginEnabled);
    Settle();
    EXPECT_EQ(view.notice, "连接外网失败-网络错误");
    EXPECT_TRUE(view.tickVisible);
    EXPECT_EQ(view.tickText, "10");
    EXPECT_FALSE(view.loginEnabled);
    EXPECT_NE(logText().find("<ERROR> <检查自动升级信息时-网络错误> "), std::string::npos);
    std::vector<std::string> shown;
    // Nine ticks show 9 down to 1, and no retry goes out while the count runs.
    for (int i = 0; i < 9; ++i) {
        TickSeconds(1);
        shown.push_back(view.tickText);
    }
    EXPECT_EQ(shown, (std::vector<std::string>{"9", "8", "7", "6", "5", "4", "3", "2", "1"}));
    EXPECT_EQ(requests.size(), 1u);
    // The tenth tick hides the countdown, shows the reconnect notice and sends the second request.
    // The timer keeps running for the next round.
    TickSeconds(1);
    EXPECT_FALSE(view.tickVisible);
    EXPECT_EQ(view.notice, "正在重连...");
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_TRUE(timer->isActive());
    Settle();
    EXPECT_EQ(view.notice, "连接外网失败-网络错误");  // still down: the same again
    EXPECT_FALSE(view.loginEnabled);
    EXPECT_FALSE(presenter->Prepared());
}

// AutoLogin alone, with no remembered password, prepares the sign-in but starts no look-up, so
// only the version request goes out.
TEST_F(LoginPresenterTest, OnlyAutoLoginTickedStartsNothing) {
    UseDemo();
    WriteIni("AutoLogin", "1");
    Create();
    EXPECT_TRUE(view.autoLogin);
    EXPECT_FALSE(view.remember);
    presenter->StartUp();
    Settle();
    EXPECT_TRUE(view.loginEnabled);
    EXPECT_TRUE(view.compact);
    EXPECT_EQ(view.notice, "");
    EXPECT_TRUE(presenter->Prepared());
    EXPECT_EQ(ServiceHostPort(), demo->hostPort());
    EXPECT_EQ(requests.size(), 1u);  // the version request only
}

TEST_F(LoginPresenterTest, BothTickedSignInByThemselvesAndHandOver) {
    UseDemo();
    WriteIni("Company", "demo");
    WriteIni("User", "agent1");
    WriteIni("LogPSW", "1");
    WriteIni("PSW", "1234");
    WriteIni("AutoLogin", "1");
    Create();
    // LogPSW=1 with PSW fills the password field as soon as the presenter is built.
    EXPECT_EQ(view.password, "1234");
    presenter->StartUp();
    // Two Settles: the version answer, then the look-up and the application sign-in it sets off.
    Settle();
    Settle();
    ASSERT_EQ(main.count("LoginAgent"), 1) << logText();
    EXPECT_EQ(main.account, "agent1");
    EXPECT_EQ(main.password, "1234");
    EXPECT_EQ(main.host, "127.0.0.1");
    EXPECT_EQ(main.port, demo->port());
    const TSignInContext& c = SignInContext();
    EXPECT_EQ(c.EnterpriseID, "10001");
    EXPECT_EQ(c.EnterpriseNickName, "演示中心");
    EXPECT_EQ(c.AgentID, "8001");
    EXPECT_EQ(c.UserName, "张三");
    EXPECT_EQ(c.Organization, "演示中心_01|客服部_0105|一组_010502");
    EXPECT_EQ(c.Scope, R"({"Scope":[{"Scope":"演示中心_01|客服部_0105|一组_010502"}]})");
    EXPECT_EQ(c.Provider.Name, kBuiltInProviderName);
    ASSERT_EQ(c.Apps.size(), 1u);
    EXPECT_EQ(c.Apps[0].AppId, 1);
    // The look-up went out byte for byte.
    ASSERT_GE(requests.size(), 3u);
    EXPECT_EQ(requests[1].url, EnterpriseLookupUrl("127.0.0.1", demo->port(), "demo"));
    EXPECT_EQ(requests[2].url.rfind(c.Apps[0].urlLogin + "?KEY=", 0), 0u);
    EXPECT_NE(requests[2].url.find("&R=47&UserAccount=agent1&PWD=" + Md5Hex("1234")),
              std::string::npos);

    // The agent signs in: the hand-over, in order.
    ASSERT_TRUE(main.listener);
    // Cleared so that only the calls made by the hand-over are compared.
    main.calls.clear();
    main.listener(1000, R"({"State":1000,"RingUrl":"http://r/","LoginUrl":"http://l/",)"
                        R"("UserMenu":[{"MenuName":"M1","Menus":[{"SubMenuName":"S1",)"
                        R"("SubMenuUrl":"http://s1/"}]},{"MenuName":"M2"}]})");
    EXPECT_EQ(main.calls,
              (std::vector<std::string>{"PrepareAppMenus", "PreparePopups", "ShowMainWindow",
                                        "ResumeConnectivityMonitor", "log -Init Create Shell -",
                                        "OpenInitialPopup"}));
    EXPECT_FALSE(view.visible);
    const TAppInfo& app = SignInContext().FirstApp();
    EXPECT_EQ(app.RingUrl, "http://r/");
    EXPECT_EQ(app.LoginUrl, "http://l/");
    EXPECT_EQ(app.BusinessCaption, "业务受理");
    EXPECT_EQ(app.HomeCaption, "登录业务系统");
    ASSERT_EQ(app.Menus.size(), 2u);
    ASSERT_EQ(app.Menus[0].SubMenus.size(), 1u);
    EXPECT_EQ(app.Menus[0].SubMenus[0].SubMenuUrl, "http://s1/");

    // A later check from the main window runs no second sign-in.
    StartupFlags().startUp = false;
    const auto before = requests.size();
    presenter->StartVersionCheck();
    Settle();
    EXPECT_EQ(requests.size(), before + 1);
    EXPECT_EQ(main.count("LoginAgent"), 0);
    EXPECT_FALSE(view.visible);
    // No password in the log, nor its digest (a port number may hold the digits).
    EXPECT_FALSE(std::regex_search(logText(), std::regex("(^|[^0-9])1234([^0-9]|$)"))) << logText();
    EXPECT_EQ(logText().find(Md5Hex("1234")), std::string::npos);
}

TEST_F(LoginPresenterTest, ProgressTextsStayOnTheWindow) {
    // With Host configured, OnVersionAnswer(1, "") prepares the sign-in without any network. The
    // listener is then fed statuses directly.
    WriteIni("Host", "127.0.0.1");
    Create();
    presenter->OnVersionAnswer(1, "");
    main.listener(1004, "登录失败");
    EXPECT_EQ(view.notice, "登录失败");
    main.listener(-1, "");  // an error status: no answer text
    EXPECT_EQ(view.notice, "坐席登录失败，服务器没有应答内容 (-1)");
    EXPECT_TRUE(view.visible);
    EXPECT_EQ(main.count("ShowMainWindow"), 0);
    // A signed-in answer that is no JSON still hands over, with a warning.
    main.listener(1000, "not json");
    EXPECT_EQ(main.count("ShowMainWindow"), 1);
    EXPECT_NE(logText().find("<WARN> 坐席登录应答缺少 RingUrl 或 LoginUrl"), std::string::npos);
}

TEST_F(LoginPresenterTest, LoginClickSaysTheSignInIsUnderWay) {
    WriteIni("Host", "127.0.0.1");
    Create();
    presenter->OnVersionAnswer(1, "");
    EXPECT_EQ(view.notice, "");
    presenter->LoginClick();
    EXPECT_EQ(view.notice, "正在登录...");
}

TEST_F(LoginPresenterTest, FirstRunOpensTheSettingsBeforeTheLoginWindow) {
    Create();  // no RodiZerad.ini yet
    presenter->OnVersionAnswer(1, "");
    EXPECT_EQ(view.firstRunSettings, 1);
    EXPECT_TRUE(view.visible);
    EXPECT_EQ(ServiceHostPort(), "127.0.0.1:8081");
    EXPECT_EQ(main.calls.front(), "PrepareAgent");
    EXPECT_EQ(main.count("SetSignInListener"), 1);
}

TEST_F(LoginPresenterTest, EveryCompletedVersionAnswerPreparesTheSignInAtStartUp) {
    // None of these gives a usable host. The cases are empty text, non-JSON, a State that is text,
    // State 5000, and State 1000 with an empty host. Each must fall back to the configured Host
    // and Port.
    const std::string cases[] = {"", "garbage", R"({"State":"1000"})", R"({"State":5000})",
                                 R"({"State":1000,"urlRealHostIP":"","urlRealHostPort":0})"};
    for (const auto& text : cases) {
        SCOPED_TRACE(text);
        // Presenter, main window and view are reset so that the counts belong to this case alone.
        presenter.reset();
        main = {};
        view = {};
        WriteIni("Host", "10.9.8.7");
        WriteIni("Port", "9001");
        Create();
        presenter->StartUp();
        presenter->OnVersionAnswer(1, text);
        EXPECT_TRUE(presenter->Prepared());
        EXPECT_TRUE(view.loginEnabled);
        EXPECT_EQ(ServiceHostPort(), "10.9.8.7:9001");
        EXPECT_EQ(main.count("SetSignInListener"), 1);
    }
    EXPECT_NE(logText().find("<ERROR> 读取版本返回状态码:5000 错误,版本检查失败."),
              std::string::npos);
    EXPECT_NE(logText().find("<ERROR> 版本信息返回错误"), std::string::npos);
}

TEST_F(LoginPresenterTest, NewerVersionAtStartUpStartsTheUpgraderWhenItExists) {
    UseDemo(R"([{"Ver":"2.0.0.0","Path":"quorvel"}])");
    testsupport::WriteFile(programDir + kUpgraderFileName, "#!/bin/sh\n");
    // Mode 0755 makes the written script executable, so the presenter finds a runnable upgrader.
    chmod((programDir + kUpgraderFileName).c_str(), 0755);
    Create();
    presenter->StartUp();
    Settle();
    ASSERT_EQ(started.size(), 1u);
    EXPECT_EQ(started[0], programDir + kUpgraderFileName);
    ASSERT_EQ(startedArgs.size(), 2u);
    EXPECT_EQ(startedArgs[0], programDir + "quorvel");
    EXPECT_EQ(startedArgs[1].find('"'), std::string::npos);
    // The second argument is the demo's document, beginning {"State":1000, with its quotes turned
    // into 0x05 by UpgraderArguments.
    EXPECT_EQ(startedArgs[1].rfind("{\x05State\x05:1000", 0), 0u);
    // Starting the upgrader leaves the sign-in unprepared.
    EXPECT_FALSE(presenter->Prepared());
    EXPECT_TRUE(view.loginEnabled);
    EXPECT_NE(logText().find("<RUN> -- 退出，启动时自动升级 --"), std::string::npos);
}

TEST_F(LoginPresenterTest, NewerVersionWithoutUpgraderPreparesTheSignIn) {
    // Here no upgrader file is written, so start-up logs a warning and carries on to the sign-in.
    UseDemo(R"([{"Ver":"2.0.0.0","Path":"quorvel"}])");
    Create();
    presenter->StartUp();
    Settle();
    EXPECT_TRUE(started.empty());
    EXPECT_TRUE(presenter->Prepared());
    EXPECT_NE(logText().find(std::string("<WARN> 版本升级程序 ") + kUpgraderFileName + " 不存在"),
              std::string::npos);
    // While the client runs, the new-version window gets the document.
    StartupFlags().startUp = false;
    presenter->StartVersionCheck();
    Settle();
    ASSERT_EQ(view.newVersionDocs.size(), 1u);
    EXPECT_NE(view.newVersionDocs[0].find("\"2.0.0.0\""), std::string::npos);
    // Its button with no upgrader only logs where it looked.
    presenter->UpgradeFromNewVersionWindow(view.newVersionDocs[0]);
    EXPECT_NE(logText().find("<WARN> 版本升级程序不存在 " + programDir + kUpgraderFileName),
              std::string::npos);
}

TEST_F(LoginPresenterTest, TheAgentsOwnVersionCheckAlwaysSaysHowItEnded) {
    // boxes holds the message texts expected for the case; newVersionWindows is how many times the
    // new-version window opens.
    struct Case {
        const char* what;
        const char* offered;  // nullptr: nothing listens at the version address
        VersionCheckAsker asker;
        std::vector<std::string> boxes;
        std::size_t newVersionWindows;
    } cases[] = {
        {"up to date, asked", "[]", VersionCheckAsker::Agent, {"当前已是最新版本。"}, 0},
        {"up to date, timer", "[]", VersionCheckAsker::Program, {}, 0},
        {"newer, asked: the window answers",
         R"([{"Ver":"2.0.0.0","Path":"quorvel"}])",
         VersionCheckAsker::Agent,
         {},
         1},
        {"no server, asked",
         nullptr,
         VersionCheckAsker::Agent,
         {"检查新版本失败: 无法连接版本服务器"},
         0},
        {"no server, timer", nullptr, VersionCheckAsker::Program, {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each UseDemo replaces the previous demo service, which the unique_ptr destroys.
        if (c.offered != nullptr)
            UseDemo(c.offered);
        else
            PointVersionAt("http://127.0.0.1:" + std::to_string(servicetest::ClosedPort()) + "/v/");
        // A fresh view, so newVersionDocs counts only this case.
        view = FakeLoginView();
        Create();
        StartupFlags().startUp = false;
        // Cleared so that the texts compared belong to this case only.
        box->clear();
        presenter->StartVersionCheck(c.asker);
        Settle();
        EXPECT_EQ(box->texts(), c.boxes);
        EXPECT_EQ(view.newVersionDocs.size(), c.newVersionWindows);
        // The next check of the program's own stays quiet.
        presenter->StartVersionCheck();
        Settle();
        // The default asker adds no message, so the texts stay as after the first check.
        EXPECT_EQ(box->texts(), c.boxes);
    }
}

TEST_F(LoginPresenterTest, CancelSetsTheClosingFlagAndEndsTheProgram) {
    // Cancel sets the closing flag and calls exitProgram exactly once.
    Create();
    presenter->Cancel();
    EXPECT_TRUE(IsClosing());
    EXPECT_EQ(exits, 1);
    EXPECT_NE(logText().find("<RUN> --取消登录 --> 退出--"), std::string::npos);
    EXPECT_NE(logText().find("] [RUN] 启动"), std::string::npos);
}

// --- The answers, from a loopback server that says what each test needs ---

class SignInAnswersTest : public LoginFixture {
  protected:
    void SetUp() override {
        LoginFixture::SetUp();
        // The responder picks the body by target: /api.aspx gets the look-up body and anything
        // else the application body. The mutex guards both bodies between Answers and the
        // responder.
        server.setResponder([this](const servicetest::TReceivedRequest& r) {
            std::lock_guard lock(mutex);
            if (r.target.rfind("/api.aspx", 0) == 0)
                return TReply(200, lookupBody);
            return TReply(200, appBody);
        });
        WriteIni("Host", "127.0.0.1");
        WriteIni("Port", std::to_string(server.port()));
        // Org=Fallback_9 is what the sign-in uses when an answer has no Organization.
        WriteIni("Org", "Fallback_9");
        Create();
        presenter->OnVersionAnswer(1, "");
        // A space and non-ASCII characters in the fields exercise the URL encoding.
        view.company = "ent 企业";
        view.user = "张 三";
        view.password = "secret";
        view.remember = true;
    }
    void Answers(std::string lookup, std::string app) {
        std::lock_guard lock(mutex);
        lookupBody = std::move(lookup);
        appBody = std::move(app);
    }
    // A successful look-up answer whose AppInfo holds one real entry and two empty objects. The
    // urlLogin of the real entry points back at this server.
    std::string Lookup(const std::string& nick = "service", int appId = 1) {
        return nlohmann::json{{"State", 1000},
                              {"EnterpriseName", "E"},
                              {"EnterpriseNickName", nick},
                              {"EnterpriseID", "77"},
                              {"AppInfo",
                               {{{"AppId", appId},
                                 {"AppName", "A"},
                                 {"urlLogin", "http://127.0.0.1:" + std::to_string(server.port()) +
                                                  "/AppLogin.aspx"}},
                                nlohmann::json::object(),
                                nlohmann::json::object()}}}
            .dump();
    }
    TLoopbackHttpServer server;
    std::mutex mutex;
    std::string lookupBody, appBody;
};

TEST_F(SignInAnswersTest, LookUpAnswersEndInTheirMessages) {
    struct Case {
        std::string body, message;
    } cases[] = {
        {"", "取云应用配置信息，返回长度为0,系统错误(5001)"},
        {"not json", "帐户未选择应用，请登录云平台选择应用"},
        {"[1000]", "帐户未选择应用，请登录云平台选择应用"},
        {R"({"State":"1000"})", "帐户未选择应用，请登录云平台选择应用"},
        {R"({"State":4001})", "帐户名错误（4001)"},
        {R"({"State":4002})", "系统错误(4002)"},
        {R"({"State":4007})", "企业登录名不存在,请重新输入"},
        {R"({"State":4999})", "系统错误(4999)"},
        {R"({"State":1000,"EnterpriseID":"77","AppInfo":[]})",
         "帐户未选择应用，请登录云平台选择应用"},
        {R"({"State":1000,"EnterpriseID":"77"})", "帐户未选择应用，请登录云平台选择应用"},
        {R"({"State":1000,"EnterpriseID":"77","AppInfo":{}})",
         "帐户未选择应用，请登录云平台选择应用"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body);
        box->clear();
        Answers(c.body, "");
        presenter->LoginClick();
        Settle();
        EXPECT_EQ(box->texts(), std::vector<std::string>{c.message});
        // The box alone on screen; the window comes back once it is closed.
        EXPECT_FALSE(view.visible);
        box->closeAll();
        Settle();
        EXPECT_TRUE(view.visible);
        EXPECT_EQ(view.notice, "");
        EXPECT_EQ(main.count("LoginAgent"), 0);
    }
    // The look-up carried the enterprise account exactly as typed.
    const auto received = server.requests();
    ASSERT_FALSE(received.empty());
    // KEY is Md5Hex of the query before encoding. In the query itself the space in EnterpriseID
    // becomes %20, whereas UserAccount in the application sign-in later uses '+'.
    EXPECT_EQ(received[0].target, "/api.aspx?KEY=" + Md5Hex("M=1021&EnterpriseID=ent 企业") +
                                      "&M=1021&EnterpriseID=ent%20%E4%BC%81%E4%B8%9A");
    // The fields keep their contents and the remembered values were written at the click.
    EXPECT_EQ(view.user, "张 三");
    EXPECT_EQ(IniReadString(kSectionBizAgent, "Company", ""), "ent 企业");
}

TEST_F(SignInAnswersTest, ProviderOnlyWithAgentCompanyInfo) {
    // Without an AgentCompanyInfo key no provider is set. With the key present, even as null, the
    // built-in provider fills in.
    Answers(R"({"State":4007})", "");
    presenter->LoginClick();
    Settle();
    EXPECT_EQ(SignInContext().Provider.Name, "");
    Answers(R"({"State":4007,"AgentCompanyInfo":null})", "");
    presenter->LoginClick();
    Settle();
    EXPECT_EQ(SignInContext().Provider.Name, kBuiltInProviderName);
    EXPECT_EQ(SignInContext().Provider.WebAddress, kBuiltInProviderUrl);
}

TEST_F(SignInAnswersTest, LookUpNetworkFailureAsksToRunAgain) {
    // The look-up port is now closed, so a rebuilt presenter sees a network failure. Its message
    // prefix and run-again line are checked.
    WriteIni("Port", std::to_string(servicetest::ClosedPort()));
    presenter.reset();
    Create();
    presenter->OnVersionAnswer(1, "");
    presenter->LoginClick();
    Settle();
    ASSERT_EQ(box->texts().size(), 1u);
    EXPECT_EQ(box->texts()[0].rfind("<读取应用信息时网络错误> ", 0), 0u);
    EXPECT_NE(box->texts()[0].find("\n\r重新运行!"), std::string::npos);
    EXPECT_FALSE(view.visible);
    box->closeAll();
    Settle();
    EXPECT_TRUE(view.visible);
}

TEST_F(SignInAnswersTest, ApplicationSignInAnswersEndInTheirMessages) {
    struct Case {
        std::string body;
        std::vector<std::string> messages;
        bool signsIn;
    } cases[] = {
        {"", {"登录应用系统错误(5002)"}, false},
        {"garbage", {"State数据异常:应答不是 JSON 对象", "用户名或密码错误(0)"}, false},
        {R"({"State":"1000"})", {"State数据异常:State 不是整数", "用户名或密码错误(0)"}, false},
        {R"({"State":1004})", {"用户名或密码错误(1004)."}, false},
        {R"({"State":4007})", {"用户名或密码错误(4007)"}, false},
        {R"({"State":1000,"UserName":"U","AgentID":"1","Organization":"HQ_1|Other_2"})",
         {"企业帐户错误(1005)：组织架构中无登录名"},
         false},
        {R"({"State":1000,"UserName":"U","AgentID":"1","Organization":"HQ_1|Service_2"})",
         {},
         true},
        {R"({"State":1000,"UserName":"U","AgentID":"1","VerificationMode":0,"Organization":"X"})",
         {},
         true},
        {R"({"State":1000,"UserName":7,"AgentID":[1],"Organization":"Service_1"})",
         {"AgentID数据异常:AgentID 不是文本"},
         true},
        {R"({"State":1000,"UserName":"U","AgentID":"1"})",
         {"<警告> 没有组织架构数据!", "企业帐户错误(1005)：组织架构中无登录名"},
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body);
        box->clear();
        main.calls.clear();
        SignInContext().Organization.clear();  // an unreadable one keeps the earlier value
        Answers(Lookup(), c.body);
        presenter->LoginClick();
        Settle();
        // Two Settles: the look-up with Lookup()'s body, then the application sign-in with the
        // case's body.
        Settle();
        EXPECT_EQ(box->texts(), c.messages);
        EXPECT_EQ(main.count("LoginAgent"), c.signsIn ? 1 : 0);
        EXPECT_EQ(view.visible, c.signsIn) << "a refusal hides the window behind its box";
        box->closeAll();
        Settle();
        EXPECT_TRUE(view.visible);
    }
    // With no Organization in the answer the configuration's Org stood in.
    EXPECT_EQ(SignInContext().Organization, "Fallback_9");
    EXPECT_EQ(SignInContext().Apps.size(), 3u);
}

TEST_F(SignInAnswersTest, ApplicationSignInFillsTheContext) {
    Answers(
        Lookup(" SERVICE ", 100),
        R"({"State":1000,"UserName":"张三","AgentID":"A0012","Organization":"HQ_1|Service_2|Sales_3"})");
    // The configured urlAPPLogin is used instead of the look-up's urlLogin, as received[1] shows
    // with /Configured.aspx.
    WriteIni("urlAPPLogin",
             "http://127.0.0.1:" + std::to_string(server.port()) + "/Configured.aspx");
    presenter.reset();
    Create();
    presenter->OnVersionAnswer(1, "");
    view.user = "张 三";
    view.password = "1234";
    presenter->LoginClick();
    Settle();
    Settle();
    ASSERT_EQ(main.count("LoginAgent"), 1);
    const TSignInContext& c = SignInContext();
    EXPECT_EQ(c.AgentID, "00012");
    EXPECT_EQ(c.UserName, "张三");
    EXPECT_EQ(c.Organization, "Service_2|Sales_3");
    EXPECT_EQ(c.Scope, R"({"Scope":[{"Scope":"HQ_1|Service_2|Sales_3"}]})");
    EXPECT_EQ(c.VerificationMode, 1);
    const auto received = server.requests();
    ASSERT_EQ(received.size(), 2u);
    // The PWD value is the MD5 of "1234".
    EXPECT_EQ(received[1].target, "/Configured.aspx?KEY=" + Md5Hex("M=2001&EnterpriseID=77") +
                                      "&M=2001&EnterpriseID=77&R=47&UserAccount=%E5%BC%A0+%E4%B8%89"
                                      "&PWD=81dc9bdb52d04dc20036dbd8313ed055");
    // The log view shows the address without the password digest.
    EXPECT_EQ(main.count("log " + received[1].target.substr(0, received[1].target.find("&PWD=")) +
                         "&PWD=***"),
              0);  // the line begins with the base address
    // The masked form must appear in at least one logged line.
    bool masked = false;
    for (const auto& call : main.calls)
        masked |= call.find("&PWD=***") != std::string::npos;
    EXPECT_TRUE(masked);
}

TEST_F(SignInAnswersTest, ApplicationSignInNetworkFailureLeavesTheWindowAlone) {
    // Fed directly with a network failure status: the message shows, and the login window stays
    // visible.
    presenter->OnAppLoginAnswer(-1, "网络操作异常-1:[url] x");
    EXPECT_EQ(box->texts(),
              std::vector<std::string>{"<应用系统登录时网络错误> 网络操作异常-1:[url] x"});
    EXPECT_TRUE(view.visible);
    EXPECT_NE(logText().find("<RUN> 应用系统验证返回:网络操作异常"), std::string::npos);
}

// --- The remembered password ---

class RememberedPasswordTest : public LoginFixture {};

TEST_F(RememberedPasswordTest, KeptInTheSecretStoreWhenItAnswers) {
    MemoryPasswordStore store;
    passwords = &store;
    WriteIni("LogPSW", "1");
    WriteIni("PSW", "old-in-file");
    WriteIni("Host", "127.0.0.1");
    WriteIni("Port", std::to_string(servicetest::ClosedPort()));
    // The store answers, so at the click the password read from the file moves into the store and
    // PSW in the file is emptied.
    Create();
    EXPECT_EQ(view.password, "old-in-file");  // still read from the file
    presenter->LoginClick();
    Settle();
    EXPECT_EQ(store.kept, std::optional<std::string>("old-in-file"));  // moved into the store
    EXPECT_EQ(IniReadString(kSectionBizAgent, "PSW", "<none>"), "");

    // Unticked: removed everywhere.
    view.remember = false;
    presenter->LoginClick();
    Settle();
    EXPECT_FALSE(store.kept.has_value());
    EXPECT_EQ(IniReadString(kSectionBizAgent, "PSW", "<none>"), "");
    EXPECT_EQ(IniReadString(kSectionBizAgent, "LogPSW", ""), "0");
    EXPECT_EQ(logText().find("old-in-file"), std::string::npos);
}

TEST_F(RememberedPasswordTest, InTheFileWhenNoStoreAnswers) {
    MemoryPasswordStore store;
    // A store that does not answer makes the presenter write the password to the file, and a new
    // presenter reads it back from there.
    store.answers = false;
    passwords = &store;
    WriteIni("Host", "127.0.0.1");
    WriteIni("Port", std::to_string(servicetest::ClosedPort()));
    Create();
    view.remember = true;
    view.password = "p@ss";
    presenter->LoginClick();
    Settle();
    EXPECT_EQ(IniReadString(kSectionBizAgent, "PSW", ""), "p@ss");
    presenter.reset();
    view = {};
    Create();
    EXPECT_EQ(view.password, "p@ss");
}

}  // namespace

namespace {

TEST_F(RememberedPasswordTest, AutomaticSignInWaitsForTheSecretStore) {
    MemoryPasswordStore store;
    store.kept = "from-store";
    // The load answer waits, so PasswordPending stays true after Create.
    store.deferLoad = true;
    passwords = &store;
    WriteIni("LogPSW", "1");
    WriteIni("AutoLogin", "1");
    WriteIni("Host", "127.0.0.1");
    WriteIni("Port", std::to_string(servicetest::ClosedPort()));
    Create();
    EXPECT_TRUE(presenter->PasswordPending());
    // The version answer alone starts no look-up while the password is unknown.
    presenter->OnVersionAnswer(1, "");
    EXPECT_TRUE(requests.empty());  // not before the password is known
    // Once the store answers, the field is filled and exactly one enterprise look-up goes out.
    store.pendingLoad();
    EXPECT_EQ(view.password, "from-store");
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].kind, TAppUrlRequest::Enterprise);
    // Lets that look-up end before TearDown.
    Settle();
}

}  // namespace

namespace {

TEST_F(LoginPresenterTest, BadConfigurationFilesLeaveTheWindowUsable) {
    const std::string ini = dir.file("RodiZerad.ini");
    // Two ways to spoil the configuration file: unusable bytes, or a directory where the file
    // should be.
    const std::function<void()> breakers[] = {
        [&] {
            // The length 18 is passed so that the leading NUL and the bytes after it are kept; the
            // const char* constructor would stop at it.
            testsupport::WriteFile(ini,
                                   std::string("\x00\xff\xfe[BizAgent\x01\nCompany=\x80\x81", 18));
        },
        [&] { std::filesystem::create_directory(ini); },  // cannot be read or written
    };
    for (const auto& makeBad : breakers) {
        // remove_all because the previous breaker may have left a directory.
        std::filesystem::remove_all(ini);
        makeBad();
        presenter.reset();
        view = {};
        main = {};
        Create();
        presenter->OnVersionAnswer(1, "");
        EXPECT_TRUE(view.loginEnabled);
        EXPECT_TRUE(presenter->Prepared());
        view.company = "demo";
        view.user = "agent1";
        presenter->LoginClick();  // writes that go nowhere, then the look-up
        Settle();
        // The look-up still goes out and fails with a network message, so the box is not empty.
        EXPECT_FALSE(box->texts().empty());  // the look-up's network message
        box->clear();
    }
}

}  // namespace

namespace {

TEST_F(LoginPresenterTest, AnUpgraderThatIsNotExecutableIsReportedAndNothingElseChanges) {
    UseDemo(R"([{"Ver":"2.0.0.0","Path":"quorvel"}])");
    testsupport::WriteFile(programDir + kUpgraderFileName, "not a program");
    // realStart uses the real program start, which refuses the non-executable file.
    realStart = true;
    Create();
    presenter->StartUp();
    Settle();
    ASSERT_EQ(box->texts().size(), 1u);
    EXPECT_NE(box->texts()[0].find("not an executable file"), std::string::npos);
    EXPECT_NE(logText().find("<ERROR> 启动版本升级程序失败: "), std::string::npos);
    EXPECT_TRUE(view.loginEnabled);
    // A click after the failed start still prepares the sign-in first.
    presenter->LoginClick();  // the sign-in still works: it prepares first
    EXPECT_TRUE(presenter->Prepared());
    Settle();
}

}  // namespace
