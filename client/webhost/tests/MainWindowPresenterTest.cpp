// The main window's logic over a recording view, with the real agent, the manual message loop,
// the fake clock and a real configuration file.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "client/agent/TRodiZerad.h"
#include "client/core/Configuration.h"
#include "client/core/SignInContext.h"
#include "client/core/TxtLog.h"
#include "client/service/ApiSignature.h"
#include "client/service/WindowMessages.h"
#include "client/service/WorkerShared.h"
#include "client/webhost/MainWindowPresenter.h"
#include "client/webhost/tests/RecordingBrowser.h"
#include "platform/ManualMessageLoop.h"
#include "platform/MessageBox.h"
#include "platform/PeriodicTimer.h"
#include "platform/Text.h"
#include "tests/support/TempDir.h"

using agent::TAgentEvent;
using agent::TAgentEventKind;
using agent::TRodiZerad;
using core::IniReadInteger;
using core::IniReadString;
using core::IniWriteInteger;
using core::IniWriteString;
using core::IShellActions;
using core::kSectionBizAgent;
using core::kSectionSkin;
using core::ProcessLog;
using core::ServiceHostPort;
using core::SetDataFolder;
using core::SetProcessLog;
using core::SignInContext;
using core::TAppInfo;
using core::TSignInContext;
using core::TTxtLog;
using core::VersionCheckAsker;
using service::IsClosing;
using service::Md5Hex;
using service::ResetClosingForTests;
using service::WM_SHOW_MAIN;
using service::WM_TRD_NETSTATE;

namespace webhost {
namespace {

using testing::RecordingMainView;

// The shell's side, recording what the main window asked of it.
class ShellStandIn : public IShellActions {
  public:
    // Points at the fixture's steps_, so shell actions and closeAgent land in one ordered list;
    // when it is null, nothing is recorded.
    std::vector<std::string>* steps = nullptr;
    int versionChecks = 0;
    // Holds who asked for each version check, in order.
    std::vector<VersionCheckAsker> askers;
    void StartVersionCheck(VersionCheckAsker asker) override {
        ++versionChecks;
        askers.push_back(asker);
    }
    void ShowSettingsDialog() override { Step("settings"); }
    void ShowAboutWindow() override { Step("about"); }
    // The settings test expects this fixed host and port to be copied into the agent's settings.
    std::string ServiceHost() const override { return "10.1.2.3"; }
    int ServicePort() const override { return 9090; }
    void CloseLoginWindow() override { Step("close login window"); }

  private:
    void Step(const std::string& s) {
        if (steps)
            steps->push_back(s);
    }
};

class MainWindowPresenterTest : public ::testing::Test {
  protected:
    // Installs the process-wide data folder, clock, message box and log, then clears the closing
    // flag. TearDown destroys the presenter first, while they are all still installed, and then
    // removes them.
    void SetUp() override {
        SetDataFolder(data_.folder());
        platform::SetProcessClock(&clock_);
        box_ = std::make_shared<platform::RecordingMessageBox>();
        platform::SetMessageBoxPort(box_);
        log_ = std::make_unique<TTxtLog>(&clock_);
        log_->LogDir = "Log";
        log_->LogName = "RodiZerad";
        SetProcessLog(log_.get());
        ResetClosingForTests();

        TSignInContext& context = SignInContext();
        // The sign-in context is process-wide, so it is reset and filled each test: enterprise
        // 10001, agent 8001, one scope, and one app whose ring and login URLs the address tests
        // expect.
        context = TSignInContext();
        context.EnterpriseName = "演示企业";
        context.EnterpriseID = "10001";
        context.UserName = "张三";
        context.AgentID = "8001";
        context.Organization = "a_1";
        context.Scope = R"({"Scope":[{"Scope":"a_1"}]})";
        TAppInfo app;
        app.AppId = 7;
        app.AppName = "业务系统";
        app.BusinessCaption = "业务受理";
        app.RingUrl = "http://127.0.0.1:8081/Modules/CallPopup.aspx";
        app.LoginUrl = "http://127.0.0.1:8081/Home.aspx";
        app.Menus = {{"客户", {{"客户列表", "http://127.0.0.1:8081/c"}}}};
        context.Apps = {app};
        // The record-list and account-center addresses are built from this host and port.
        ServiceHostPort() = "127.0.0.1:8081";
        Create();
    }
    void TearDown() override {
        presenter_.reset();
        SetProcessLog(nullptr);
        platform::SetProcessClock(nullptr);
        platform::SetMessageBoxPort(nullptr);
        ResetClosingForTests();
        SetDataFolder("");
    }

    void Create() {
        // Can run again after a configuration change, and drops the old presenter before building
        // its replacement. timer_ starts null and is dereferenced by the timer tests after Create.
        presenter_.reset();
        TMainWindowDeps deps = testing::TestWindowDeps(agent_, loop_, clock_, timer_);
        deps.shell = &shell_;
        // Puts "close agent" into steps_, so the exit test can check its place before the shell's
        // "close login window".
        deps.closeAgent = [this] { steps_.push_back("close agent"); };
        shell_.steps = &steps_;
        presenter_ = std::make_unique<MainWindowPresenter>(std::move(deps), view_);
    }

    // The agent counts as signed in already, so that no sign-in request goes out.
    void SignIn() {
        // Every test that signs in uses this order: login, menus, pop-ups, show, then the initial
        // pop-up.
        agent_.AssumeSignedIn();
        presenter_->LoginAgent("agent1", "1234");
        presenter_->PrepareAppMenus();
        presenter_->PreparePopups();
        presenter_->ShowMainWindow();
        presenter_->OpenInitialPopup();
    }

    // Raises an agent event and handles the posted message.
    void Event(TAgentEventKind evt, int iParam, const std::string& sParam) {
        // OnDevEvent only posts a message; without processPending the presenter would never see
        // the event.
        agent_.OnDevEvent({evt, iParam, sParam});
        loop_.processPending();
    }
    // Reads back() without a check, so the log view must not be empty.
    const std::string& LastLine() const { return presenter_->LogView().back(); }
    testing::PaneRecord& Pane(int id) { return view_.popups.Pane(id); }
    void PageReady(int id) {
        // Sends the ActID 3 readiness command through the pane's browser.
        Pane(id).browser->Navigate(
            R"(http://quorvel-bridge.invalid/ACTION?JSON={"HandleID":0,"ActID":3,"sParam":""})");
    }

    testsupport::TempDir data_;
    platform::FakeClock clock_;
    platform::ManualMessageLoop loop_;
    std::shared_ptr<platform::RecordingMessageBox> box_;
    std::unique_ptr<TTxtLog> log_;
    TRodiZerad agent_;
    ShellStandIn shell_;
    std::vector<std::string> steps_;
    platform::ManualTimer* timer_ = nullptr;
    RecordingMainView view_;
    // presenter_ is declared last, so it is destroyed before the agent, view and loop it uses.
    std::unique_ptr<MainWindowPresenter> presenter_;
};

TEST_F(MainWindowPresenterTest, EveryEventGetsItsLogViewLine) {
    const struct {
        TAgentEventKind evt;
        int iParam;
        std::string sParam, line;
    } cases[] = {
        {TAgentEventKind::Ring, 1, "13800138000", "<Evt:2> 振铃<1> 13800138000"},
        {TAgentEventKind::Number, 0, "138|2|深圳", "<Evt:3> 外线来电 138|2|深圳"},
        {TAgentEventKind::Number, 1, "8001", "<Evt:3> 内线来电 8001"},
        {TAgentEventKind::Number, 2, "139", "<Evt:3> 呼出外线 139"},
        {TAgentEventKind::Number, 3, "802", "<Evt:3> 呼出内线 802"},
        {TAgentEventKind::Number, 7, "1", "<Evt:3> 未定义的话务类型:7 1"},
        {TAgentEventKind::CallerInfo, 0, R"({"Province":"广东"})",
         R"(<Evt:4> 云电话本信息 {"Province":"广东"})"},
        {TAgentEventKind::OffHook, 2, "", "<Evt:5> 摘机准备呼出"},
        {TAgentEventKind::Recording, 0, "{G}|/v.mp3", "<Evt:6> 开始录音 {G}|/v.mp3"},
        {TAgentEventKind::HangUp, 1, "", "<Evt:7> 挂机"},
        {TAgentEventKind::Digit, 2, "5", "<Evt:8> 按键 5"},
        {TAgentEventKind::Missed, 3, "138", "<Evt:9> 未接来电 138 振铃次数:3"},
        {TAgentEventKind::TalkStarted, 1, "138|{G}", "<Evt:10> 接听通话:138|{G}"},
        {TAgentEventKind::TalkStarted, 2, "139|{G}", "<Evt:10> 呼出通话:139|{G}"},
        {TAgentEventKind::TalkStarted, 0, "x", "<Evt:10> 未定义类型通话:x"},
        {TAgentEventKind::SignIn, 3, "", "<Evt:11> 用户:3 登录超时失败:3"},
        {TAgentEventKind::SignIn, 1000, "{}", "<Evt:11> 用户:1000 登录成功:1000."},
        {TAgentEventKind::SignIn, 1004, "密码错误", "<Evt:11> 用户:1004 登录失败:密码错误"},
        {TAgentEventKind::SignOut, 8001, "1000", "<Evt:12> 用户:8001 登出成功:1000"},
        {TAgentEventKind::SignOut, 8001, "1004", "<Evt:12> 用户:8001 登出失败:1004"},
        {TAgentEventKind::SignOut, 8001, "abc", "<Evt:12> 用户:8001 登出失败:abc"},
        {static_cast<TAgentEventKind>(99), 0, "", "<Evt:99> unknow-99"},
    };
    for (const auto& c : cases) {
        // The events run in table order against one presenter, so a row's result can depend on the
        // rows before it.
        Event(c.evt, c.iParam, c.sParam);
        EXPECT_EQ(LastLine(), c.line);
    }
}

TEST_F(MainWindowPresenterTest, DeviceStatusRowsSetTheirTextsAndPanel) {
    const struct {
        int iParam;
        std::string line, panel;
    } cases[] = {
        {10, "<Evt:1> 正在初始化设备", "正在初始化设备..."},
        {15, "<Evt:1> Error 15:打开虚设备DLL失败", "打开虚设备DLL失败"},
        {16, "<Evt:1> Error 16:设备初始化失败", "设备初始化失败"},
        {17, "<Evt:1> Error 17:初始化设备时，异常", "初始化设备异常"},
        {18, "<Evt:1> Warning 18:录音文件名为空，错误", "初始化设备异常"},
        {19, "<Evt:1> Warning 19:设备启动录音失败", "初始化设备异常"},
        {100, "<Evt:1> Error 100:USB拔出告警", "USB拔出告警"},
        {103, "<Evt:1> Error 103 :设备错误或告警", "USB拔出告警"},
        {104, "<Evt:1> Error 104 :设备错误或告警", "USB拔出告警"},
        {102, "<Evt:1> Error 102:设备关闭", "设备关闭"},
        {55, "<Evt:1> 未定义的系统消息 55  xyz", "设备关闭"},
        {101, "<Evt:1> OK 101:设备初始化正常", "设备正常"},
    };
    for (const auto& c : cases) {
        Event(TAgentEventKind::DeviceStatus, c.iParam, c.iParam == 55 ? "xyz" : "");
        EXPECT_EQ(LastLine(), c.line);
        EXPECT_EQ(view_.deviceStatus, c.panel) << c.iParam;
    }
    // After code 101 the agent state reads 4.
    EXPECT_EQ(presenter_->AgentState(), 4) << "a ready device shows on-hook";
}

TEST_F(MainWindowPresenterTest, AnIncomingCallReusesTheInitialPopupAndFiresPageEvents) {
    SignIn();
    ASSERT_NE(presenter_->Popups(), nullptr);
    // After SignIn, the newest log line is the initial pop-up's creation line.
    EXPECT_EQ(presenter_->LogView()[presenter_->LogView().size() - 1], "-Init Create Shell -");
    PageReady(11);

    Event(TAgentEventKind::Ring, 1, "");
    EXPECT_EQ(view_.light, LightRow(1));
    // "number|type|info" becomes CallerId JSON: CALLTYPE from iParam, TELENOTYPE and INFO from the
    // split fields.
    Event(TAgentEventKind::Number, 0, "13800138000|2|广东深圳");
    Event(TAgentEventKind::CallerInfo, 0, R"({"Province":"广东","City":"深圳","Corp":"移动"})");
    Event(TAgentEventKind::TalkStarted, 1, "13800138000|{G}");
    Event(TAgentEventKind::Recording, 0, "{G}|/x.mp3");
    Event(TAgentEventKind::HangUp, 1, "");

    // Still one pop-up, since the initial pop-up 11 was reused for the call.
    EXPECT_EQ(presenter_->Popups()->Count(), 1u);
    const std::vector<std::string> scripts = {
        R"(onKTAEvent(2,11,'{\"CALLTYPE\":0,\"TELENOTYPE\":2,\"CALLERID\":\"13800138000\",\"INFO\":\"广东深圳\"}');)",
        "onKTAEvent(4,11,'');",
        R"(onKTAEvent(5,11,'{\"VOCID\":\"{G}\"}');)",
        "onKTAEvent(6,11,'');",
    };
    EXPECT_EQ(Pane(11).browser->scripts, scripts);
    EXPECT_EQ(Pane(11).caption, ">13800138000 挂机");
    EXPECT_EQ(view_.number, "13800138000") << "the number stays until the next call";
    // The info panel joins Province, City and Corp with '-'.
    EXPECT_EQ(view_.info, "广东-深圳-移动");

    const auto& log = presenter_->LogView();
    // Around the number, the raw CALLERID line comes first, then the pop-up line, the FireEvent
    // with its JSON and the nothing-held line. The event's own line comes last, after its
    // handling.
    const auto at = std::find(log.begin(), log.end(), "[CALLERID] 13800138000|2|广东深圳");
    ASSERT_NE(at, log.end());
    EXPECT_EQ(*(at + 1), "-- Create new Shell --");
    EXPECT_EQ(*(at + 2),
              "FireEvent CallerID {\"CALLTYPE\":0,\"TELENOTYPE\":2,\"CALLERID\":"
              "\"13800138000\",\"INFO\":\"广东深圳\"}");
    EXPECT_EQ(*(at + 3), "无缓冲的事件");
    EXPECT_EQ(*(at + 4), "<Evt:3> 外线来电 13800138000|2|广东深圳");
}

TEST_F(MainWindowPresenterTest, AnOutgoingCallWithPopupCalloutOffMakesNoPopupAndNoPageEvent) {
    SignIn();
    PageReady(11);
    // CallType 2 is set on the agent's call state, and PopupCallout is left unset, so outgoing
    // calls do not pop up.
    agent_.CallForTests().CallType = 2;
    Event(TAgentEventKind::OffHook, 2, "");
    for (const char* digit : {"1", "3", "9"})
        Event(TAgentEventKind::Digit, 2, digit);
    EXPECT_EQ(view_.number, "139") << "the number display shows the dialled digits";
    Event(TAgentEventKind::Number, 2, "139");
    Event(TAgentEventKind::TalkStarted, 2, "139|{G}");
    Event(TAgentEventKind::Recording, 0, "{G}|x");
    Event(TAgentEventKind::HangUp, 2, "");
    EXPECT_TRUE(Pane(11).browser->scripts.empty());
    // The caption is still the initial pop-up's ">---".
    EXPECT_TRUE(Pane(11).caption == ">---");
    for (const std::string& line : presenter_->LogView())
        EXPECT_EQ(line.find("FireEvent"), std::string::npos) << line;
    EXPECT_EQ(LastLine(), "<Evt:7> 挂机");

    // The gate is read afresh: with PopupCallout 1 the same call pops up.
    IniWriteInteger(kSectionBizAgent, "PopupCallout", 1);
    // With the gate on, kind 2 gives the "<" prefix, and the CallerId script runs on the ready
    // page.
    Event(TAgentEventKind::Number, 2, "139");
    EXPECT_EQ(Pane(11).caption, "<139");
    EXPECT_EQ(Pane(11).browser->scripts.size(), 1u);
}

TEST_F(MainWindowPresenterTest, DialledDigitsWaitWhileACallerNumberIsShown) {
    // While a caller number is shown, digits are not added. After hang-up they are appended to the
    // old number, and a ring clears it.
    Event(TAgentEventKind::Number, 0, "138");
    Event(TAgentEventKind::Digit, 0, "5");
    EXPECT_EQ(view_.number, "138");
    Event(TAgentEventKind::HangUp, 0, "");
    Event(TAgentEventKind::Digit, 0, "5");
    EXPECT_EQ(view_.number, "1385") << "after hang-up digits are appended again";
    Event(TAgentEventKind::Ring, 1, "");
    EXPECT_EQ(view_.number, "");
}

TEST_F(MainWindowPresenterTest, TheStateLightAndItsTimerFollowTheCall) {
    Event(TAgentEventKind::Ring, 1, "138");
    // Ringing lights row 1 and blinks it; the off colour is given as an RGB triple.
    EXPECT_EQ(view_.light, LightRow(1));
    EXPECT_TRUE(view_.light->blinks);
    EXPECT_EQ(view_.light->off, (TRgb{207, 196, 48}));
    EXPECT_EQ(view_.number, "") << "the first ring clears the number display";
    const platform::DateTime ringStart = presenter_->StateStart();

    clock_.advance(4000);
    // The second ring, 4000 ms later, keeps the first ring's start, so the timer reads 00:00:04.
    Event(TAgentEventKind::Ring, 2, "13800138000");
    EXPECT_EQ(presenter_->StateStart(), ringStart) << "a second ring keeps the timer";
    EXPECT_EQ(view_.number, "13800138000") << "a later ring shows its number";
    timer_->tick();
    EXPECT_EQ(view_.timer, "00:00:04");

    clock_.advance(1000);
    // Answering moves the state start to now, so the next tick shows 00:00:00.
    Event(TAgentEventKind::TalkStarted, 1, "138");
    EXPECT_EQ(view_.light, LightRow(3));
    EXPECT_FALSE(view_.light->blinks);
    timer_->tick();
    EXPECT_EQ(view_.timer, "00:00:00") << "an answer restarts the timer";
}

TEST_F(MainWindowPresenterTest, TheVersionCheckRunsAfterMoreThanItsPeriod) {
    // The check needs strictly more than the period: none at exactly 1800 s, one at 1801 s, and
    // none on a further tick with no time passed.
    IniWriteInteger(kSectionBizAgent, "SecondsChkVer", 1800);
    clock_.advance(1800 * 1000);
    timer_->tick();
    EXPECT_EQ(shell_.versionChecks, 0);
    clock_.advance(1000);
    timer_->tick();
    EXPECT_EQ(shell_.versionChecks, 1);
    timer_->tick();
    EXPECT_EQ(shell_.versionChecks, 1);

    // The period is read each tick, so ten seconds takes effect at once and 11 s later brings the
    // second check. Both checks started by the timer ask as Program.
    IniWriteInteger(kSectionBizAgent, "SecondsChkVer", 10);  // read on every tick
    clock_.advance(11000);
    timer_->tick();
    EXPECT_EQ(shell_.versionChecks, 2);
    EXPECT_GT(view_.hoverChecks, 0);
    EXPECT_EQ(shell_.askers, (std::vector<VersionCheckAsker>(2, VersionCheckAsker::Program)));
}

TEST_F(MainWindowPresenterTest, SignInSettlesAddressesAndHidesThePasswordDigest) {
    SignIn();
    EXPECT_EQ(view_.company, "Harnwell云服务平台");
    EXPECT_EQ(view_.user, "演示企业[张三]");
    EXPECT_EQ(view_.menus.size(), 1u);
    EXPECT_EQ(view_.businessCaption, "业务受理");
    EXPECT_EQ(presenter_->PopupPageUrl(), "http://127.0.0.1:8081/Modules/CallPopup.aspx");
    EXPECT_EQ(presenter_->HomeUrl(), "http://127.0.0.1:8081/Home.aspx");
    // The pop-up address is the ring URL plus EnterpriseID, the login account and the MD5 hex of
    // the password.
    EXPECT_EQ(
        presenter_->PopupAddress(),
        "http://127.0.0.1:8081/Modules/CallPopup.aspx?EnterpriseID=10001&UserAccount=agent1&PWD=" +
            Md5Hex("1234"));
    EXPECT_EQ(Pane(11).browser->loads.at(0), presenter_->PopupAddress() + "&RANDOM=123");
    const auto& log = presenter_->LogView();
    // The log view shows the address with PWD masked as six stars. No log-view line and no
    // log-file text holds the digest, though the file does record SetLoginEx.
    EXPECT_NE(std::find(log.begin(), log.end(),
                        "--urlPopup--> http://127.0.0.1:8081/Modules/CallPopup.aspx?EnterpriseID="
                        "10001&UserAccount=agent1&PWD=******"),
              log.end());
    for (const std::string& line : log)
        EXPECT_EQ(line.find(Md5Hex("1234")), std::string::npos) << line;
    const std::string logFile = testsupport::ReadFile(log_->currentFileName());
    EXPECT_NE(logFile.find("SetLoginEx"), std::string::npos);
    EXPECT_EQ(logFile.find(Md5Hex("1234")), std::string::npos);
}

TEST_F(MainWindowPresenterTest, ConfiguredAddressesWinAndMissingOnesAreReported) {
    // A configured pop-up page wins over the app's ring URL, and an empty login URL gives an empty
    // home address.
    IniWriteString(kSectionBizAgent, "urlAPPPopupPage", "http://h/p.aspx");
    Create();
    SignInContext().FirstApp().LoginUrl.clear();
    SignInContext().FirstApp().RingUrl.clear();
    presenter_->PrepareAppMenus();
    EXPECT_EQ(presenter_->PopupPageUrl(), "http://h/p.aspx");
    EXPECT_EQ(presenter_->HomeUrl(), "");

    // With both addresses empty, the pop-up exists but loads nothing. Calls are still handled, and
    // OpenCompanyHome opens nothing.
    IniWriteString(kSectionBizAgent, "urlAPPPopupPage", "");
    Create();
    agent_.AssumeSignedIn();  // no sign-in request goes out
    presenter_->LoginAgent("agent1", "1234");
    presenter_->PrepareAppMenus();
    presenter_->PreparePopups();
    presenter_->OpenInitialPopup();
    EXPECT_EQ(presenter_->PopupAddress(), "");
    EXPECT_TRUE(Pane(11).browser->loads.empty()) << "no address, no page, but the pop-up exists";
    Event(TAgentEventKind::Number, 0, "138");  // the call handling goes on
    EXPECT_EQ(LastLine(), "<Evt:3> 外线来电 138");
    presenter_->OpenCompanyHome();
    EXPECT_TRUE(view_.external.empty());
}

TEST_F(MainWindowPresenterTest, LoginAgentReportsItsResultAndFailingStep) {
    std::vector<std::pair<int, std::string>> heard;
    presenter_->SetSignInListener(
        [&](int code, const std::string& text) { heard.emplace_back(code, text); });
    agent_.AssumeSignedIn();
    // Already signed in: the presenter logs a line and tells the listener code 0 with a message. A
    // non-numeric AgentID raises a message box starting "[3] " and leaves the listener alone. A
    // SignIn event passes its code and sParam on.
    presenter_->LoginAgent("agent1", "1234");
    EXPECT_EQ(LastLine(), "--已登录,不能重复登录--");
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0], std::make_pair(0, std::string("该坐席用户已登录，不允许重复登录")));

    SignInContext().AgentID = "80x1";
    presenter_->LoginAgent("agent1", "1234");
    ASSERT_EQ(box_->texts().size(), 1u);
    EXPECT_EQ(box_->texts()[0].rfind("[3] ", 0), 0u) << box_->texts()[0];
    EXPECT_EQ(heard.size(), 1u);

    Event(TAgentEventKind::SignIn, 1000, R"({"State":1000})");
    ASSERT_EQ(heard.size(), 2u);
    EXPECT_EQ(heard[1], std::make_pair(1000, std::string(R"({"State":1000})")));
}

TEST_F(MainWindowPresenterTest, PageAddressesOfTheHeaderAndTheMainBrowsersCommands) {
    // Record and missed-call pages use the service host, CompanyID, AgentID and the scope JSON
    // without encoding; the last address shown is logged.
    presenter_->ShowCallRecords();
    presenter_->ShowMissedCalls();
    const std::vector<std::string> urls = {
        R"(http://127.0.0.1:8081/Modules/Dvs/TalkList2.aspx?CompanyID=10001&AgentID=8001&jsonScope={"Scope":[{"Scope":"a_1"}]})",
        R"(http://127.0.0.1:8081/Modules/Dvs/MissCall2.aspx?CompanyID=10001&AgentID=8001&jsonScope={"Scope":[{"Scope":"a_1"}]})",
    };
    EXPECT_EQ(view_.singleLoads, urls);
    EXPECT_EQ(view_.view, MainView::SinglePage);
    EXPECT_EQ(presenter_->LogView().back(), urls[1]);
    presenter_->ShowLogView();
    EXPECT_EQ(view_.view, MainView::Log);
    presenter_->ShowPopupPages();
    EXPECT_EQ(view_.view, MainView::PopupPages);
    presenter_->OpenAccountCenter();
    EXPECT_EQ(view_.external.back(), "Http://127.0.0.1:8081/");

    const std::string head = "http://quorvel-bridge.invalid/ACTION?JSON=";
    // On the main page, ActID 2 plays through myPlayer with vocID. ActID 1 and 3 are cancelled
    // with no visible effect, a command with no sParam is not cancelled, and an ordinary address
    // is followed.
    EXPECT_TRUE(view_.single.Navigate(head + R"({"HandleID":0,"ActID":2,"sParam":"{V-1}"})"));
    EXPECT_TRUE(view_.single.Navigate(head + R"({"HandleID":0,"ActID":1,"sParam":""})"));
    EXPECT_TRUE(view_.single.Navigate(head + R"({"HandleID":0,"ActID":3,"sParam":""})"));
    EXPECT_FALSE(view_.single.Navigate(head + R"({"HandleID":0,"ActID":2})"));
    EXPECT_FALSE(view_.single.Navigate("http://127.0.0.1:8081/next"));
    EXPECT_EQ(view_.played,
              std::vector<std::string>{"http://127.0.0.1:8081/Modules/myPlayer.aspx?vocID={V-1}"});
}

TEST_F(MainWindowPresenterTest, UnansweredCallsAndNetworkState) {
    // A missed call adds "time<count> number", raises the label's count and sets the agent state
    // to 5.
    Event(TAgentEventKind::Missed, 3, "13800138000");
    EXPECT_EQ(view_.unansweredLines, std::vector<std::string>{"09:30:12<3> 13800138000"});
    EXPECT_EQ(view_.unansweredLabel, "未接来电(1)");
    EXPECT_EQ(presenter_->AgentState(), 5);
    Event(TAgentEventKind::Missed, 1, "");
    EXPECT_EQ(view_.unansweredLabel, "未接来电(2)");

    // Network-state message iParam 1 shows the network as up and 0 shows it as down.
    platform::PostMessageTo(presenter_->MessageHandle(), WM_TRD_NETSTATE, 1);
    loop_.processPending();
    EXPECT_TRUE(view_.networkUp);
    EXPECT_EQ(view_.networkText, "    网络连接");
    platform::PostMessageTo(presenter_->MessageHandle(), WM_TRD_NETSTATE, 0);
    loop_.processPending();
    EXPECT_EQ(view_.networkText, "    网络断开");
}

// The data folder has room (the test's own folder): only a failed recording warns.
TEST_F(MainWindowPresenterTest, StatusBarWarnsOfFailedRecordingsOnce) {
    // With room on the disk, a tick shows no warning. Two recording failures (code 19) set the
    // warning but raise only one message box, and the next recording clears it.
    timer_->tick();
    EXPECT_EQ(view_.storageWarning, "");
    Event(TAgentEventKind::DeviceStatus, 19, "设备层启动录音失败");
    Event(TAgentEventKind::DeviceStatus, 19, "设备层启动录音失败");
    EXPECT_EQ(view_.storageWarning, "录音失败,请检查磁盘空间");
    EXPECT_EQ(box_->texts().size(), 1u);
    Event(TAgentEventKind::Recording, 0, "{G}|x.mp3");
    EXPECT_EQ(view_.storageWarning, "");
}

TEST_F(MainWindowPresenterTest, ObserversSeeEveryEventAndAgentHooksAreSet) {
    std::vector<TAgentEventKind> seen;
    presenter_->AddEventObserver([&](const TAgentEvent& e) { seen.push_back(e.MyEvt); });
    // A throwing observer does not stop the first observer or later events.
    presenter_->AddEventObserver([](const TAgentEvent&) { throw std::runtime_error("x"); });
    Event(TAgentEventKind::Ring, 1, "1");
    Event(TAgentEventKind::HangUp, 0, "");
    EXPECT_EQ(seen, (std::vector<TAgentEventKind>{TAgentEventKind::Ring, TAgentEventKind::HangUp}));

    view_.showing = false;
    // OnShowMain shows the view. Once the queue is processed, the raise count has gone up by two.
    agent_.OnShowMain();
    EXPECT_TRUE(view_.showing);
    platform::PostMessageTo(presenter_->MessageHandle(), WM_SHOW_MAIN, 0);
    const int raised = view_.raised;
    loop_.processPending();
    EXPECT_EQ(view_.raised, raised + 2);
}

TEST_F(MainWindowPresenterTest, MenuActionsReachTheShellTheAgentAndTheCallWindows) {
    int dialPads = 0;
    // With no handler set, the dial-pad request does nothing.
    presenter_->RequestDialPad();  // nothing wired yet: nothing happens
    presenter_->OnDialPadRequested = [&] { ++dialPads; };
    presenter_->RequestDialPad();
    EXPECT_EQ(dialPads, 1);
    TPoint simulatorAt;
    presenter_->OnPhoneSimulatorRequested = [&](const TSimulatorAnchor& anchor) {
        simulatorAt = anchor.For(260);
    };
    // The point expected from For(260) comes from the anchor built with these four numbers.
    presenter_->RequestPhoneSimulator(0, 0, 1800, 1920);
    EXPECT_EQ(simulatorAt, (TPoint{1652, 0}));

    // OpenSettings copies the shell's host and port into the agent before it records "settings".
    presenter_->OpenSettings();
    EXPECT_EQ(agent_.Settings().Host, "10.1.2.3");
    EXPECT_EQ(agent_.Settings().Port, 9090);
    presenter_->ShowAbout();
    EXPECT_EQ(steps_, (std::vector<std::string>{"settings", "about"}));
    presenter_->CheckVersion();
    // A check asked for from the menu asks as Agent, not Program.
    EXPECT_EQ(shell_.askers, (std::vector<VersionCheckAsker>{VersionCheckAsker::Agent}));
    // Before PrepareAppMenus there is no home address, so only the second OpenCompanyHome opens
    // the login URL.
    presenter_->OpenCompanyHome();
    presenter_->PrepareAppMenus();
    presenter_->OpenCompanyHome();
    EXPECT_EQ(view_.external, std::vector<std::string>{"http://127.0.0.1:8081/Home.aspx"});
}

TEST_F(MainWindowPresenterTest, TelephoneLinksOfEveryBrowserWaitForTheSignInAndOpenTheDialPad) {
    std::vector<std::string> dialled;
    presenter_->OnDialRequested = [&](const std::string& n) { dialled.push_back(n); };
    // Before the sign-in has handed over, the latest number waits.
    EXPECT_TRUE(view_.single.Navigate("tel:111"));
    presenter_->RequestDial("+86 138 0013 8000");
    EXPECT_TRUE(dialled.empty());
    ASSERT_TRUE(presenter_->WaitingDial().has_value());
    EXPECT_EQ(*presenter_->WaitingDial(), "+86 138 0013 8000");
    SignIn();
    EXPECT_EQ(dialled, std::vector<std::string>{"+86 138 0013 8000"});
    EXPECT_FALSE(presenter_->WaitingDial().has_value());

    // The main page or a menu page, and a call's pop-up: never followed, always dialled.
    EXPECT_TRUE(view_.single.Navigate("tel:138-0013-8000"));
    EXPECT_TRUE(view_.single.Navigate("callto://10086"));
    EXPECT_TRUE(Pane(11).browser->Navigate("TEL:%2B86%2010%206234%205678"));
    EXPECT_EQ(dialled, (std::vector<std::string>{"+86 138 0013 8000", "138-0013-8000", "10086",
                                                 "+86 10 6234 5678"}));
    EXPECT_NE(std::find(presenter_->LogView().begin(), presenter_->LogView().end(),
                        "页面拨号链接: callto://10086"),
              presenter_->LogView().end());
    // Other addresses and commands are as before.
    EXPECT_FALSE(view_.single.Navigate("http://127.0.0.1:8081/tel:1"));
    PageReady(11);
    // A malformed bridge command on a ready pop-up is cancelled without dialling.
    EXPECT_TRUE(Pane(11).browser->Navigate("http://quorvel-bridge.invalid/ACTION?JSON=x"));
    EXPECT_EQ(dialled.size(), 4u);

    // Without a dial pad the request is logged, not lost silently.
    presenter_->OnDialRequested = nullptr;
    // The link is still cancelled, and the missing dial pad is written to the log file.
    EXPECT_TRUE(view_.single.Navigate("tel:10000"));
    EXPECT_NE(
        testsupport::ReadFile(log_->currentFileName()).find("拨号盘不可用，号码 10000 未拨出"),
        std::string::npos);
}

TEST_F(MainWindowPresenterTest, ExitRunsItsStepsInOrderAndDropsLaterEvents) {
    SignIn();
    view_.skin = "Jade (internal)";
    view_.alertChecked = false;
    // This HangUp is posted before Exit, and it is still handled once the queue is processed.
    agent_.OnDevEvent({TAgentEventKind::HangUp, 0, ""});  // posted before the exit: still handled
    presenter_->Exit();
    // Exit sets the closing flag, stops the timer, saves the skin and the alert setting, and
    // clears the menus. It then destroys the pop-ups, closes the agent before the login window,
    // and writes the exit line before it removes the process log.
    EXPECT_TRUE(IsClosing());
    EXPECT_FALSE(timer_->isActive());
    EXPECT_EQ(IniReadString(kSectionSkin, "SkinName", ""), "Jade (internal)");
    EXPECT_EQ(IniReadInteger(kSectionBizAgent, "EnableSystemAlert", 1), 0);
    EXPECT_TRUE(view_.menusCleared);
    EXPECT_EQ(presenter_->Popups(), nullptr);
    EXPECT_FALSE(Pane(11).open);
    EXPECT_EQ(steps_, (std::vector<std::string>{"close agent", "close login window"}));
    EXPECT_EQ(ProcessLog(), nullptr);
    EXPECT_NE(testsupport::ReadFile(log_->currentFileName()).find("------ 退出 ------"),
              std::string::npos);

    // The agent is let go before it is closed: nothing it raises later reaches the window.
    EXPECT_FALSE(agent_.OnDevEvent);
    EXPECT_FALSE(agent_.OnShowMain);
    // The queued HangUp is logged, and no ring line ever appears.
    loop_.processPending();
    EXPECT_EQ(presenter_->LogView().back(), "<Evt:7> 挂机");
    for (const std::string& line : presenter_->LogView())
        EXPECT_EQ(line.find("振铃"), std::string::npos) << line;
}

TEST_F(MainWindowPresenterTest, BadEventTextsAreLoggedAndTheCallGoesOn) {
    SignIn();
    PageReady(11);
    // The texts cover empty, very long, invalid UTF-8 and separator-only input. Every event kind
    // gets each text, followed by a hang-up.
    const std::string texts[] = {"",         std::string(100000, '9'), "\xff\xfe\x80",
                                 "||||||||", std::string(5000, '|'),   "13800138000|\xff|\xfe'\\"};
    for (const std::string& text : texts) {
        for (TAgentEventKind evt :
             {TAgentEventKind::Ring, TAgentEventKind::Number, TAgentEventKind::CallerInfo,
              TAgentEventKind::Recording, TAgentEventKind::Digit, TAgentEventKind::Missed,
              TAgentEventKind::TalkStarted, TAgentEventKind::SignIn, TAgentEventKind::SignOut})
            Event(evt, 1, text);
        Event(TAgentEventKind::HangUp, 0, "");
    }
    // Afterwards a normal number still logs and captions correctly, and every script starts with
    // "onKTAEvent(" and is valid UTF-8.
    Event(TAgentEventKind::Number, 0, "13800138000");
    EXPECT_EQ(LastLine(), "<Evt:3> 外线来电 13800138000");
    EXPECT_EQ(presenter_->Popups()->Current()->Caption(), ">13800138000");
    for (const auto& [id, pane] : view_.popups.panes)
        for (const std::string& script : pane->browser->scripts) {
            EXPECT_EQ(script.rfind("onKTAEvent(", 0), 0u);
            EXPECT_TRUE(platform::IsValidUtf8(script));
        }
}

TEST_F(MainWindowPresenterTest, TheLogViewKeepsItsNewestLines) {
    for (std::size_t i = 0; i < kLogViewLines + 10; ++i)
        presenter_->AppendLogLine("line " + std::to_string(i));
    ASSERT_EQ(presenter_->LogView().size(), kLogViewLines);
    EXPECT_EQ(presenter_->LogView().front(), "line 10");
    EXPECT_EQ(LastLine(), "line " + std::to_string(kLogViewLines + 9));
    EXPECT_EQ(view_.logView.back(), LastLine()) << "every line still reaches the view";
}

}  // namespace
}  // namespace webhost
