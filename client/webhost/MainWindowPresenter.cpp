/*
 * Turns agent events into window updates and page events. Agent callbacks are not handled where
 * they arrive: RodiZeradDevEvent wraps each event in a message for target_, HandleMessage takes it
 * up on the loop, and HandleDevEventMessage runs DoDevEvent and then every observer. Sign-in runs
 * PrepareAgent, LoginAgent, PrepareAppMenus (which fills the pop-up and home addresses),
 * PreparePopups (which builds popups_) and OpenInitialPopup (which sets handedOver_ and releases a
 * waiting dial). state_ and stateStart_ drive the timer text, while callerFlag_, callerNumber_ and
 * ringCounter_ carry one call across Ring, Number, HangUp and Missed. Exit tears down in a fixed
 * order and sets exited_ so that the destructor leaves the agent alone.
 */
#include "client/webhost/MainWindowPresenter.h"

#include <exception>
#include <stdexcept>
#include <utility>

#include "client/agent/TRodiZerad.h"
#include "client/core/SettingsTable.h"
#include "client/core/SignInContext.h"
#include "client/core/TxtLog.h"
#include "client/service/ApiQuery.h"
#include "client/service/ApiSignature.h"
#include "client/service/JsonField.h"
#include "client/service/ServiceAddress.h"
#include "client/service/TTrdInternetCheckConnection.h"
#include "client/service/WindowMessages.h"
#include "client/service/WorkerShared.h"
#include "client/webhost/AppMenus.h"
#include "client/webhost/CallerNumber.h"
#include "client/webhost/DialLink.h"
#include "client/webhost/PageEvent.h"
#include "client/webhost/SentinelCommand.h"
#include "platform/MessageBox.h"
#include "platform/Text.h"

using agent::EventCode;
using agent::TAgentEvent;
using agent::TAgentEventKind;
using agent::TDevEvent;
using agent::TDeviceStatusCode;
using agent::TSimulatedSignal;
using callrecords::TQueueWaiting;
using core::LogError;
using core::LogMsg;
using core::LogRun;
using core::LogWarn;
using core::ServiceHostPort;
using core::SetProcessLog;
using core::SignInContext;
using core::TAppInfo;
using core::TAPPMenu;
using core::TSignInContext;
using core::VersionCheckAsker;
using service::GetJsonText;
using service::IsClosing;
using service::Md5Hex;
using service::ServiceBaseUrlOf;
using service::SetClosing;
using service::UrlWithPasswordMasked;
using service::WM_SHOW_MAIN;
using service::WM_TRD_NETSTATE;

namespace settings = core::settings;

namespace webhost {
namespace {

constexpr const char* kCompanyLabel = "Harnwell云服务平台";
constexpr const char* kWindowCaption = "Quorvel 云呼叫中心坐席";
// Clamps a negative span to zero, then splits whole seconds into hours, minutes and seconds. For
// example, 3725000 ms is 3725 s, which gives "01:02:05". Hours do not wrap: 100 hours gives
// "100:00:00".
std::string ElapsedText(std::int64_t ms) {
    if (ms < 0)
        ms = 0;
    const std::int64_t s = ms / 1000;
    char buf[32];
    std::snprintf(buf, sizeof buf, "%02lld:%02lld:%02lld", static_cast<long long>(s / 3600),
                  static_cast<long long>(s / 60 % 60), static_cast<long long>(s % 60));
    return buf;
}

}  // namespace

// deps_.agent and deps_.loop are dereferenced without a check, so both must be set. The clock
// falls back to the process clock when deps_.clock is null.
MainWindowPresenter::MainWindowPresenter(TMainWindowDeps deps, IMainView& view)
    : deps_(std::move(deps)),
      view_(view),
      agent_(*deps_.agent),
      clock_(deps_.clock != nullptr ? *deps_.clock : platform::ProcessClock()) {
    // target_ must exist before the agent callbacks below are set, because RodiZeradDevEvent posts
    // to its handle.
    target_ = std::make_unique<platform::MessageTarget>(
        *deps_.loop, [this](platform::Message& msg) { HandleMessage(msg); });
    agent_.OnDevEvent = [this](const TAgentEvent& event) { RodiZeradDevEvent(event); };
    agent_.OnShowMain = [this] { ShowMainWindow(); };
    // Every navigation of the single-page browser goes through ChromBeforeBrowse, and a true
    // result cancels it.
    view_.SingleBrowser().OnBeforeNavigate = [this](const std::string& url) {
        return ChromBeforeBrowse(url);
    };

    view_.ShowView(MainView::PopupPages);
    view_.SetNumberDisplay("");
    view_.SetInfoLabel("");
    view_.SetTimerText("00 : 00");
    popupPageUrl_ = settings::kUrlAPPPopupPage.Read();
    homeUrl_ = settings::kUrlAppHome.Read();

    // state_ is set to 6 first because SetAgentState returns early when the state is unchanged.
    // This forces the light for state 0 to be applied.
    lastVersionCheck_ = clock_.now();
    state_ = 6;
    stateStart_ = clock_.now();
    SetAgentState(0);
    const std::string skin = settings::kSkinName.Read();
    if (!skin.empty())
        view_.ApplySkin(skin);

    // The storage watcher is the first observer, so it sees each event after DoDevEvent has
    // handled it. It updates the warning only when its state changed.
    AddEventObserver([this](const TAgentEvent& event) {
        if (storage_.AgentEvent(event))
            view_.SetStorageWarning(storage_.Text());
    });
    // The timer is optional. When present, it calls TimerTick every 100 ms.
    if (deps_.createTimer) {
        timer_ = deps_.createTimer();
        timer_->start(100, [this] { TimerTick(); });
    }
}

// After Exit the agent may already be closed through deps_.closeAgent, so its callbacks are
// cleared here only when Exit never ran. The view's browser and the pop-ups are released in either
// case.
MainWindowPresenter::~MainWindowPresenter() {
    // After the exit sequence the agent may be gone.
    if (!exited_) {
        agent_.OnDevEvent = nullptr;
        agent_.OnShowMain = nullptr;
    }
    view_.SingleBrowser().OnBeforeNavigate = nullptr;
    if (monitor_)
        monitor_->Stop();
    popups_.reset();
}

// --- IMainWindow ---

void MainWindowPresenter::SetSignInListener(SignInListener listener) {
    listener_ = std::move(listener);
}

void MainWindowPresenter::PrepareAgent(const std::string& host, int port) {
    agent_.InitAgent();
    agent_.SetServiceAddress(host, port);
    agent_.SetWarnEnabled(view_.SystemAlertChecked());
}

void MainWindowPresenter::SetEnterpriseNickName(const std::string& nickName) {
    agent_.SetEnterpriseName(nickName);
}

// step records the last stage reached, and an exception reports it in the log and in a message
// box. The agent id must parse as a 64-bit integer inside the int range, so "12a" or 3000000000
// throws at step 3. From SetLoginEx, 0 means already signed in and 1 means sign-in under way; the
// final outcome arrives later as a SignIn event. The listener always gets code 0 here.
void MainWindowPresenter::LoginAgent(const std::string& userAccount, const std::string& password) {
    int step = 1;
    try {
        userAccount_ = userAccount;
        password_ = password;
        step = 2;
        const TSignInContext& context = SignInContext();
        view_.SetCompanyLabel(kCompanyLabel);
        view_.SetUserLabel(context.EnterpriseName + "[" + context.UserName + "]");
        step = 3;
        const auto agentId = platform::ParseInt64(context.AgentID);
        if (!agentId || *agentId < INT32_MIN || *agentId > INT32_MAX)
            throw std::runtime_error("坐席工号不是整数: " + context.AgentID);
        const int r =
            agent_.SetLoginEx(context.FirstApp().AppId, static_cast<int>(*agentId), userAccount,
                              context.Organization, context.UserName, password);
        step = 4;
        std::string text;
        if (r == 0) {
            AppendLogLine("--已登录,不能重复登录--");
            text = "该坐席用户已登录，不允许重复登录";
        } else if (r == 1) {
            AppendLogLine("坐席正在登录...");
            text = "坐席正在登录...";
        } else {
            AppendLogLine("登录失败 " + std::to_string(r));
            text = "坐席登录失败 " + std::to_string(r);
        }
        if (listener_)
            listener_(0, text);
    } catch (const std::exception& e) {
        LogError("LoginAgent [" + std::to_string(step) + "] " + e.what());
        platform::ShowMessageBox("[" + std::to_string(step) + "] " + e.what());
    }
}

// Each problem that SanitizeAppMenus reports goes to both the file log and the log view. The
// business label falls back to a default text when the app gives none.
void MainWindowPresenter::PrepareAppMenus() {
    const TAppInfo& app = SignInContext().FirstApp();
    view_.SetWindowCaption(kWindowCaption);
    std::vector<std::string> problems;
    const std::vector<TAPPMenu> menus = SanitizeAppMenus(app.Menus, problems);
    for (const std::string& problem : problems) {
        LogWarn(problem);
        AppendLogLine(problem);
    }
    view_.BuildAppMenus(menus, app.BusinessCaption.empty() ? "业务受理" : app.BusinessCaption);

    // Addresses from settings win, and the app's own addresses are used only when a setting is
    // empty. Both may stay empty, which is logged rather than treated as an error.
    if (popupPageUrl_.empty())
        popupPageUrl_ = app.RingUrl;
    AppendLogLine("urlPopup:" + popupPageUrl_);
    if (popupPageUrl_.empty()) {
        LogWarn("没有弹屏页面地址 (urlAPPPopupPage 与 RingUrl 都为空)，弹屏页面不会加载");
        AppendLogLine("没有弹屏页面地址，弹屏页面不会加载");
    }
    if (homeUrl_.empty())
        homeUrl_ = app.LoginUrl;
    if (homeUrl_.empty())
        LogWarn("没有应用主页地址 (urlAppHome 与 LoginUrl 都为空)");
    view_.ApplySkin(view_.CurrentSkin());
}

// The password travels only as its MD5 hex, and the logged address has it masked. With no pop-up
// page the address stays empty.
void MainWindowPresenter::PreparePopups() {
    const TSignInContext& context = SignInContext();
    const std::string pwd = Md5Hex(password_);
    popupAddress_ = popupPageUrl_.empty()
                        ? std::string()
                        : popupPageUrl_ + "?EnterpriseID=" + context.EnterpriseID +
                              "&UserAccount=" + userAccount_ + "&PWD=" + pwd;
    AppendLogLine("--urlPopup--> " + UrlWithPasswordMasked(popupAddress_));
    // A second call recomputes popupAddress_ but keeps the existing manager.
    if (popups_) {
        LogWarn("弹屏管理已经存在，不再创建");
        return;
    }
    popups_ = std::make_unique<TCallDialogs>(*this, clock_, popupAddress_);
}

void MainWindowPresenter::ShowMainWindow() {
    view_.ShowAndRaise();
}

// The monitor is created at most once, and only when a factory was given. It receives target_'s
// handle.
void MainWindowPresenter::ResumeConnectivityMonitor() {
    if (!monitor_ && deps_.createMonitor)
        monitor_ = deps_.createMonitor(target_->handle());
}

// The first pop-up opens with kind 0 and the placeholder number "---", and is marked as finished
// at once. handedOver_ is set only when the manager exists. From then on RequestDial dials
// directly, and the one number queued before this point is dialled now.
void MainWindowPresenter::OpenInitialPopup() {
    AppendLogLine("-Init Create Shell -");
    if (!popups_) {
        LogWarn("弹屏管理尚未创建，不能打开初始弹屏");
        return;
    }
    const int id = popups_->OpenPopup(0, "---");
    popups_->MarkWorkEnd(id);
    handedOver_ = true;
    if (waitingDial_) {
        const std::string number = *std::exchange(waitingDial_, std::nullopt);
        RequestDial(number);
    }
}

// The presenter's copy keeps at most kLogViewLines lines, dropping the oldest first. The view gets
// every line.
void MainWindowPresenter::AppendLogLine(const std::string& line) {
    logView_.push_back(line);
    if (logView_.size() > kLogViewLines)
        logView_.pop_front();
    view_.AppendLogView(line);
}

// --- Agent side ---

void MainWindowPresenter::RodiZeradDevEvent(const TAgentEvent& event) {
    // Once SetClosing has run, events are dropped instead of posted. The event is copied into the
    // message payload.
    if (IsClosing())
        return;
    platform::PostMessageTo(target_->handle(), WM_DEV_EVENT, 0, std::make_unique<TMyEvent>(event));
}

void MainWindowPresenter::HandleMessage(platform::Message& msg) {
    switch (msg.number) {
        case WM_DEV_EVENT:
            // A payload of any other type is ignored.
            if (auto* posted = dynamic_cast<TMyEvent*>(msg.payload.get()))
                HandleDevEventMessage(posted->event);
            break;
        case WM_SHOW_MAIN:
            ShowMainWindow();
            view_.ShowAndRaise();
            break;
        case WM_TRD_NETSTATE:
            // wParam 1 means the network is reachable; any other value shows it as disconnected.
            view_.SetNetworkState(msg.wParam == 1,
                                  msg.wParam == 1 ? "    网络连接" : "    网络断开");
            break;
        default:
            break;
    }
}

// If DoDevEvent throws, the error is logged and no log-view line is written. The observers still
// run, each in its own try block, so one failing observer does not stop the rest.
void MainWindowPresenter::HandleDevEventMessage(const TAgentEvent& event) {
    const std::string code = std::to_string(EventCode(event.MyEvt));
    try {
        const std::string description = DoDevEvent(event);
        AppendLogLine("<Evt:" + code + "> " + description);
    } catch (const std::exception& e) {
        LogError("事件处理异常 Evt:" + code + " " + e.what());
    }
    for (const TDevEvent& observer : observers_) {
        try {
            observer(event);
        } catch (const std::exception& e) {
            LogError(std::string("事件观察者异常 ") + e.what());
        }
    }
}

// The gate closes only for call type 2 while the kPopupCalloutForMainWindow setting is 0. In that
// case no pop-up opens, no page event is sent and the window is not raised for the call.
bool MainWindowPresenter::GateOpen() const {
    return !(agent_.Call().CallType == 2 && settings::kPopupCalloutForMainWindow.Read() == 0);
}

// Returns the text for the log view. Most codes also set the status bar, but the two warnings (18
// and 19) leave it unchanged. Plugged also moves the agent to state 4 and resets the ring count.
std::string MainWindowPresenter::DeviceStatus(TDeviceStatusCode status, const std::string& sParam) {
    switch (status) {
        case TDeviceStatusCode::InitStart:
            SetDeviceStatus("正在初始化设备...");
            return "正在初始化设备";
        case TDeviceStatusCode::LoadFailed:
            SetDeviceStatus("打开虚设备DLL失败");
            return "Error 15:打开虚设备DLL失败";
        case TDeviceStatusCode::NoChannel:
            SetDeviceStatus("设备初始化失败");
            return "Error 16:设备初始化失败";
        case TDeviceStatusCode::InitError:
            SetDeviceStatus("初始化设备异常");
            return "Error 17:初始化设备时，异常";
        case TDeviceStatusCode::NoVocFileName:
            return "Warning 18:录音文件名为空，错误";
        case TDeviceStatusCode::RecordFailed:
            return "Warning 19:设备启动录音失败";
        case TDeviceStatusCode::Unplugged:
            SetDeviceStatus("USB拔出告警");
            return "Error 100:USB拔出告警";
        case TDeviceStatusCode::Plugged:
            SetDeviceStatus("设备正常");
            SetAgentState(4);
            ringCounter_ = 0;
            return "OK 101:设备初始化正常";
        case TDeviceStatusCode::Closed:
            SetDeviceStatus("设备关闭");
            return "Error 102:设备关闭";
        case TDeviceStatusCode::Failure:
        case TDeviceStatusCode::Alarm:
            return "Error " + std::to_string(EventCode(status)) + " :设备错误或告警";
        default:
            return "未定义的系统消息 " + std::to_string(EventCode(status)) + "  " + sParam;
    }
}

std::string MainWindowPresenter::DoDevEvent(const TAgentEvent& event) {
    const int iParam = event.iParam;
    const std::string& sParam = event.sParam;
    switch (event.MyEvt) {
        case TAgentEventKind::DeviceStatus:
            return DeviceStatus(event.Status(), sParam);
        // The dial digits are cleared before the ring count goes up. ShowCallState(1) clears the
        // call info only while the count is at most 1, so only the first ring of a call resets it.
        case TAgentEventKind::Ring:
            ShowDialDigits("");
            ++ringCounter_;
            callerNumber_ = sParam;
            ShowCallState(1);
            return "振铃<" + std::to_string(iParam) + "> " + sParam;
        // iParam 0 to 3 picks one of the four call-kind labels, and any other value is described
        // as undefined. callerFlag_ stops later key digits from overwriting the number display.
        case TAgentEventKind::Number: {
            static const char* const kKinds[] = {"外线来电 ", "内线来电 ", "呼出外线 ",
                                                 "呼出内线 "};
            const std::string description =
                iParam >= 0 && iParam <= 3
                    ? kKinds[iParam] + sParam
                    : "未定义的话务类型:" + std::to_string(iParam) + " " + sParam;
            AppendLogLine("[CALLERID] " + sParam);
            callerFlag_ = true;
            numberKind_ = iParam;
            if (GateOpen()) {
                if (!view_.IsShowing())
                    view_.ShowAndRaise();
                view_.ShowView(MainView::PopupPages);
                AppendLogLine("-- Create new Shell --");
                // The pop-up receives callerNumber_ as it stands before ParseCallerNumber below
                // replaces it with the parsed number.
                if (popups_)
                    popups_->OpenPopup(numberKind_, callerNumber_);
                else
                    LogWarn("弹屏管理尚未创建，来电不弹屏");
                view_.ShowAndRaise();
            }
            // The number is parsed even when the gate is closed, so the display and info label are
            // updated in every case.
            ParseCallerNumber(sParam);
            if (GateOpen())
                ShowMainWindow();
            SetNumberDisplay(callerNumber_);
            view_.SetInfoLabel(callerInfo_);
            return description;
        }
        case TAgentEventKind::CallerInfo:
            ShowPhoneBookInfo(sParam);
            return "云电话本信息 " + sParam;
        case TAgentEventKind::OffHook:
            ringCounter_ = 0;
            ShowCallState(2);
            return "摘机准备呼出";
        case TAgentEventKind::Recording:
            // Only the text before the first bar of sParam goes into the VOCID field.
            FireAppEvent(PageEvent::Record, "{\"VOCID\":\"" + TextBeforeBar(sParam) + "\"}");
            return "开始录音 " + sParam;
        case TAgentEventKind::HangUp:
            // The digits are cleared before callerFlag_ is reset, so a number shown for a flagged
            // caller stays on the display after hang-up.
            ShowDialDigits("");
            callerFlag_ = false;
            ShowCallState(4);
            FireAppEvent(PageEvent::Onhook, "");
            ringCounter_ = 0;
            return "挂机";
        case TAgentEventKind::Digit:
            if (!sParam.empty())
                ShowDialDigits(sParam);
            return "按键 " + sParam;
        case TAgentEventKind::Missed:
            ShowCallState(5);
            FireAppEvent(PageEvent::Unanswer, "");
            // iParam is the ring count, shown in the unanswered line.
            AddUnansweredCall(iParam, sParam);
            callerFlag_ = false;
            ringCounter_ = 0;
            return "未接来电 " + sParam + " 振铃次数:" + std::to_string(iParam);
        case TAgentEventKind::TalkStarted:
            // Only kinds 1 (answered) and 2 (outgoing) send the Answer page event, but every kind
            // moves the light to state 3.
            if (iParam == 1 || iParam == 2)
                FireAppEvent(PageEvent::Answer, "");
            ShowCallState(3);
            if (iParam == 1)
                return "接听通话:" + sParam;
            if (iParam == 2)
                return "呼出通话:" + sParam;
            return "未定义类型通话:" + sParam;
        case TAgentEventKind::SignIn:
            // The listener gets the raw code and text. 1000 is success and 3 a timeout; anything
            // else is logged as a failure.
            if (listener_)
                listener_(iParam, sParam);
            if (iParam == 3)
                return "用户:" + std::to_string(iParam) + " 登录超时失败:3";
            if (iParam == 1000)
                return "用户:" + std::to_string(iParam) + " 登录成功:1000.";
            return "用户:" + std::to_string(iParam) + " 登录失败:" + sParam;
        case TAgentEventKind::SignOut:
            // A text that is no number is a failure like any other.
            if (platform::StrToIntDef(sParam, -1) == 1000)
                return "用户:" + std::to_string(iParam) + " 登出成功:1000";
            return "用户:" + std::to_string(iParam) + " 登出失败:" + sParam;
        default:
            // Any other event kind is logged with its numeric code.
            return "unknow-" + std::to_string(EventCode(event.MyEvt));
    }
}

void MainWindowPresenter::SimulateLineSignal(TSimulatedSignal kind, const std::string& text) {
    agent_.SimulateEvent(kind, text);
}

// --- Page bridge ---

void MainWindowPresenter::FireAppEvent(PageEvent event, const std::string& params) {
    // A closed gate drops the event without logging it. A missing manager drops it only after it
    // has been logged.
    if (!GateOpen())
        return;
    AppendLogLine("FireEvent " + PageEventName(event) + " " + params);
    LogMsg("提交事件 " + PageEventName(event) + " " + params);
    if (!popups_) {
        LogRun("发送消息，弹屏管理尚未创建，事件被丢弃");
        return;
    }
    popups_->FireToCurrent(event, params);
}

void MainWindowPresenter::ShowWebPage(const std::string& url) {
    view_.ShowView(MainView::SinglePage);
    view_.LoadSinglePage(url);
}

void MainWindowPresenter::ShowPopupPages() {
    view_.ShowAndRaise();
    view_.ShowView(MainView::PopupPages);
}

// Telephone links are taken first and always cancel the navigation. An unreadable command URL is
// allowed to navigate. A readable command always cancels, but only the play-recording command does
// anything.
bool MainWindowPresenter::ChromBeforeBrowse(const std::string& url) {
    if (FollowDialLink(url))
        return true;
    TSentinelCommand command;
    std::string reason;
    switch (ParseSentinelUrl(url, command, reason)) {
        case SentinelParse::NotSentinel:
            return false;
        case SentinelParse::Unreadable:
            LogWarn("主页面命令无法读取，导航继续: " + reason);
            return false;
        case SentinelParse::Command:
            break;
    }
    if (command.ActID == kActPlayRecording)
        view_.PlayRecording(PlayerUrl(command.sParam));
    return true;
}

std::string MainWindowPresenter::PlayerUrl(const std::string& vocId) {
    return ServiceBaseUrlOf(ServiceHostPort()) + "/Modules/myPlayer.aspx?vocID=" + vocId;
}

// For example, the page "TalkList2.aspx" gives base +
// "/Modules/Dvs/TalkList2.aspx?CompanyID=…&AgentID=…&jsonScope=…", built from the sign-in context.
std::string MainWindowPresenter::DvsPageUrl(const char* page) const {
    const TSignInContext& context = SignInContext();
    return ServiceBaseUrlOf(ServiceHostPort()) + "/Modules/Dvs/" + page +
           "?CompanyID=" + context.EnterpriseID + "&AgentID=" + context.AgentID +
           "&jsonScope=" + context.Scope;
}

std::string MainWindowPresenter::CallRecordsUrl() const {
    return DvsPageUrl("TalkList2.aspx");
}
std::string MainWindowPresenter::MissedCallsUrl() const {
    return DvsPageUrl("MissCall2.aspx");
}

// --- Display ---

void MainWindowPresenter::SetNumberDisplay(const std::string& text) {
    numberDisplay_ = text;
    view_.SetNumberDisplay(text);
}

// An empty text clears the display, and any other text is appended: "12" followed by "3" shows
// "123". Nothing changes while a caller number is flagged.
void MainWindowPresenter::ShowDialDigits(const std::string& text) {
    if (callerFlag_)
        return;
    SetNumberDisplay(text.empty() ? std::string() : numberDisplay_ + text);
}

// A state without a light row is ignored, which leaves state_ and the timer as they were. Each
// real change restarts the elapsed-time count, and state 2 also clears the number.
void MainWindowPresenter::SetAgentState(int state) {
    if (state == state_)
        return;
    const TLightRow* row = LightRow(state);
    if (row == nullptr)
        return;
    state_ = state;
    view_.SetLight(*row);
    if (state == 2)
        SetNumberDisplay("");
    stateStart_ = clock_.now();
}

// State 1 raises the window and shows the caller number. State 2 clears the whole call. Any other
// state only changes the light.
void MainWindowPresenter::ShowCallState(int state) {
    switch (state) {
        case 1:
            ShowMainWindow();
            if (ringCounter_ <= 1) {
                ClearCallInfo();
                SetNumberDisplay("");
                view_.SetInfoLabel("");
                ringCounter_ = 1;
            }
            SetAgentState(1);
            SetNumberDisplay(callerNumber_);
            break;
        case 2:
            SetAgentState(2);
            ClearCallInfo();
            SetNumberDisplay("");
            view_.SetInfoLabel("");
            break;
        default:
            SetAgentState(state);
            break;
    }
}

// ringCounter_ is reset here too, so the next Ring counts as a call's first ring.
void MainWindowPresenter::ClearCallInfo() {
    ringCounter_ = 0;
    numberType_ = 0;
    callerNumber_.clear();
    callerInfo_.clear();
    province_.clear();
    city_.clear();
    corp_.clear();
    callerFlag_ = false;
}

// A line reads like "14:03:09<3> 5550100". The label counts every missed call collected since
// start, for example "(2)" after the second.
void MainWindowPresenter::AddUnansweredCall(int ringCount, const std::string& number) {
    const std::string line = platform::FormatDateTime("hh:nn:ss", clock_.now()) + "<" +
                             std::to_string(ringCount) + "> " + number;
    unanswered_.push_back(line);
    const std::string label = "未接来电(" + std::to_string(unanswered_.size()) + ")";
    view_.AddUnansweredLine(line, label);
    LogMsg(label + " " + line);
}

void MainWindowPresenter::ShowPhoneBookInfo(const std::string& text) {
    province_ = GetJsonText(text, "Province");
    city_ = GetJsonText(text, "City");
    corp_ = GetJsonText(text, "Corp");
    view_.SetInfoLabel(province_ + "-" + city_ + "-" + corp_);
}

// The parsed fields are stored even when the gate is closed. The CallerId event's JSON is built by
// plain joining of the call kind, the number type, the number and the info text.
void MainWindowPresenter::ParseCallerNumber(const std::string& text) {
    const TCallerNumber parsed = ParseCallerNumberText(text);
    callerNumber_ = parsed.number;
    numberType_ = parsed.type;
    callerInfo_ = parsed.info;
    if (!GateOpen())
        return;
    if (popups_)
        popups_->SetCurrentNumber(callerNumber_);
    FireAppEvent(PageEvent::CallerId, "{\"CALLTYPE\":" + std::to_string(numberKind_) +
                                          ",\"TELENOTYPE\":" + std::to_string(numberType_) +
                                          ",\"CALLERID\":\"" + callerNumber_ + "\",\"INFO\":\"" +
                                          callerInfo_ + "\"}");
}

// A version check starts once more whole seconds than the kSecondsChkVer setting have passed. With
// 3600, the check comes at the first tick after 3601 s, and the period restarts even when no shell
// is set.
void MainWindowPresenter::TimerTick() {
    const platform::DateTime now = clock_.now();
    const int period = settings::kSecondsChkVer.Read();
    const std::int64_t seconds = (now.toMsecs() - lastVersionCheck_.toMsecs()) / 1000;
    if (seconds > period) {
        lastVersionCheck_ = now;
        if (deps_.shell != nullptr)
            deps_.shell->StartVersionCheck(VersionCheckAsker::Program);
    }
    view_.SetTimerText(ElapsedText(now.toMsecs() - stateStart_.toMsecs()));
    view_.MenuHoverCheck();
    if (storage_.Tick(now))
        view_.SetStorageWarning(storage_.Text());
    // The upload queue is refreshed at most once a second. A clock that jumps back before the last
    // refresh forces a refresh.
    if (now.toMsecs() - lastQueueRefreshMs_ >= 1000 || now.toMsecs() < lastQueueRefreshMs_)
        RefreshUploadQueue();
}

// A missing worker counts as an empty queue. The view is told only when the text differs from the
// last one shown.
void MainWindowPresenter::RefreshUploadQueue() {
    const platform::DateTime now = clock_.now();
    lastQueueRefreshMs_ = now.toMsecs();
    const TQueueWaiting callLogs =
        agent_.CallLogWorker() ? agent_.CallLogWorker()->Waiting() : TQueueWaiting{};
    const TQueueWaiting recordings =
        agent_.VocFileWorker() ? agent_.VocFileWorker()->Waiting() : TQueueWaiting{};
    const TUploadQueueText text = DescribeUploadQueue(callLogs, recordings, now);
    if (text == uploadQueue_)
        return;
    uploadQueue_ = text;
    view_.ShowUploadQueue(text);
}

// --- Menu and header actions ---

void MainWindowPresenter::OpenAccountCenter() {
    // A bare host keeps the address as it has always been written.
    const std::string& hostPort = ServiceHostPort();
    view_.OpenExternal(
        (hostPort.find("://") == std::string::npos ? "Http://" + hostPort : hostPort) + "/");
}

void MainWindowPresenter::ShowCallRecords() {
    const std::string url = CallRecordsUrl();
    AppendLogLine(url);
    ShowWebPage(url);
}

void MainWindowPresenter::ShowMissedCalls() {
    const std::string url = MissedCallsUrl();
    AppendLogLine(url);
    ShowWebPage(url);
}

void MainWindowPresenter::ShowLogView() {
    view_.ShowView(MainView::Log);
}

void MainWindowPresenter::OpenCompanyHome() {
    if (homeUrl_.empty()) {
        LogWarn("没有应用主页地址");
        return;
    }
    view_.OpenExternal(homeUrl_);
}

void MainWindowPresenter::RequestDialPad() {
    if (OnDialPadRequested)
        OnDialPadRequested();
}

// Before the hand-over only the latest number is kept, and a newer request replaces it with a
// warning. The sanitised text is used only for logging; the raw number is what gets dialled.
void MainWindowPresenter::RequestDial(const std::string& number) {
    const std::string shown = platform::SanitizeUtf8(number);
    if (!handedOver_) {
        if (waitingDial_)
            LogWarn("拨号请求 " + platform::SanitizeUtf8(*waitingDial_) + " 被新的请求取代");
        LogRun("拨号请求 " + shown + " 等待登录完成");
        waitingDial_ = number;
        return;
    }
    LogRun("拨号请求 " + shown);
    if (OnDialRequested)
        OnDialRequested(number);
    else
        LogWarn("拨号盘不可用，号码 " + shown + " 未拨出");
}

void MainWindowPresenter::RequestPhoneSimulator(int left, int top, int clientWidth,
                                                int screenWidth) {
    if (OnPhoneSimulatorRequested)
        OnPhoneSimulatorRequested(TSimulatorAnchor{left, top, clientWidth, screenWidth});
    else
        LogWarn("电话模拟器不可用");
}

// After the dialog closes, the agent rereads its settings and takes the shell's possibly changed
// service address.
void MainWindowPresenter::OpenSettings() {
    if (deps_.shell == nullptr)
        return;
    deps_.shell->ShowSettingsDialog();
    agent_.ReloadSettings();
    agent_.SetServiceAddress(deps_.shell->ServiceHost(), deps_.shell->ServicePort());
}

void MainWindowPresenter::SetSystemAlert(bool enabled) {
    agent_.SetWarnEnabled(enabled);
}

void MainWindowPresenter::ShowAbout() {
    if (deps_.shell != nullptr)
        deps_.shell->ShowAboutWindow();
}

void MainWindowPresenter::CheckVersion() {
    if (deps_.shell != nullptr)
        deps_.shell->StartVersionCheck(VersionCheckAsker::Agent);
}

// With no pop-up manager every tab may close.
bool MainWindowPresenter::CloseTabRequested(int popupId) {
    if (!popups_)
        return true;
    return popups_->CloseTab(popupId);
}

// Runs once. SetClosing comes first so that new agent events are dropped. The monitor and timer
// stop before settings are saved and the pop-ups released. The agent's callbacks are cleared
// before the agent is closed. The process log is detached only after the final exit line.
void MainWindowPresenter::Exit() {
    if (exited_)
        return;
    exited_ = true;
    SetClosing();
    if (monitor_)
        monitor_->Stop();
    if (timer_)
        timer_->stop();
    settings::kSkinName.Write(view_.CurrentSkin());
    settings::kEnableSystemAlert.Write(view_.SystemAlertChecked() ? 1 : 0);
    view_.ClearAppMenus();
    popups_.reset();
    agent_.OnDevEvent = nullptr;
    agent_.OnShowMain = nullptr;
    if (deps_.closeAgent)
        deps_.closeAgent();
    LogRun("------ 退出 ------");
    SetProcessLog(nullptr);
    if (deps_.shell != nullptr)
        deps_.shell->CloseLoginWindow();
}

// --- IPopupHost ---

std::unique_ptr<IPopupPane> MainWindowPresenter::CreatePopupPane(int id) {
    return view_.CreatePopupPane(id);
}

// On a telephone link, the number goes through RequestDial, so it may wait for the hand-over. The
// caller then cancels the navigation.
bool MainWindowPresenter::FollowDialLink(const std::string& url) {
    const std::optional<std::string> number = DialLinkNumber(url);
    if (!number)
        return false;
    AppendLogLine("页面拨号链接: " + platform::SanitizeUtf8(url));
    RequestDial(*number);
    return true;
}

bool MainWindowPresenter::IsMainWindowShowing() const {
    return view_.IsShowing();
}

}  // namespace webhost
