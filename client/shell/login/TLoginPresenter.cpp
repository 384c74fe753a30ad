/*
 * Drives the login window on the user-interface thread. Creation fills the edits from settings and
 * starts the one-second timer, and StartUp launches the version check. Each worker answer comes
 * back as a posted message that Dispatch routes to its handler. A failed version answer starts a
 * countdown that TimerTick turns into a retry, while a good one prepares the sign-in once, enables
 * login and may sign in automatically. LoginClick saves the entries and starts the enterprise
 * look-up, which continues in the answer handlers; prepared_, handedOver_ and passwordPending_
 * carry state between these steps.
 */
#include "client/shell/login/TLoginPresenter.h"

#include <utility>

#include "client/core/SettingsTable.h"
#include "client/core/SignInContext.h"
#include "client/core/TxtLog.h"
#include "client/service/ServiceAddress.h"
#include "client/service/TlsOptions.h"
#include "client/service/WindowMessages.h"
#include "client/service/WorkerShared.h"
#include "client/shell/login/SignInAddresses.h"
#include "platform/MessageBox.h"
#include "platform/Paths.h"
#include "platform/ProcessLaunch.h"

using service::CertificateFailureIn;
using service::IsHttpsAddress;
using service::LoadServiceTlsOptions;
using service::ServiceHostPortText;
using service::SetClosing;
using service::TAppUrlRequest;
using service::TTrdGetAppURL;
using service::WM_TRD_APPLOGIN;
using service::WM_TRD_ENTERPRISE;
using service::WM_TRD_VERINFO;

namespace shell {

using core::ConfigFilePath;
using core::InitDataFolder;
using core::LogError;
using core::LogRun;
using core::LogWarn;
using core::ProcessLog;
using core::ServiceHostPort;
using core::StartupFlags;
using core::TStartupFlags;
using core::TTxtLog;
using core::VersionCheckAsker;
namespace settings = core::settings;

namespace {

// Seconds the agent waits after a failed version check before it is retried.
constexpr int kCountdownSeconds = 10;

}  // namespace

TLoginPresenter::TLoginPresenter(TLoginPorts ports)
    : ports_(std::move(ports)),
      target_(*ports_.loop, [this](platform::Message& m) { Dispatch(m); }) {
    if (!ports_.clock)
        ports_.clock = &platform::ProcessClock();
    // The default constructs a TTrdGetAppURL in place from kind, url and target, and discards it
    // at the end of the call.
    if (!ports_.startRequest) {
        ports_.startRequest = [](TAppUrlRequest kind, const std::string& url,
                                 platform::TargetHandle target) {
            [[maybe_unused]] TTrdGetAppURL worker(kind, url, target);
        };
    }
    if (!ports_.readVersion)
        ports_.readVersion = platform::ReadFileVersion;
    if (!ports_.startProgram)
        ports_.startProgram = platform::StartDetached;
    if (ports_.programFolder.empty())
        ports_.programFolder = platform::ProgramFolder();
    if (ports_.programPath.empty())
        ports_.programPath = platform::JoinPath(ports_.programFolder, "quorvel");
    if (!ports_.settleDataFolder)
        ports_.settleDataFolder = [] { InitDataFolder("Quorvel"); };

    // Runs before any setting below is read and before the TLS options are loaded.
    ports_.settleDataFolder();
    if (const std::string problem = LoadServiceTlsOptions(); !problem.empty())
        LogError(problem);
    ILoginView& v = *ports_.view;
    v.SetCompanyText(settings::kCompany.Read());
    v.SetUserText(settings::kUser.Read());
    const bool remember = settings::kLogPSW.Read() == 1;
    v.SetRememberPassword(remember);
    if (remember) {
        v.SetPasswordText(settings::kPSW.Read());
        if (ports_.passwords) {
            // The store's answer replaces the file's; an automatic sign-in waits for it.
            passwordPending_ = true;
            ports_.passwords->Load(
                [this, alive = std::weak_ptr<bool>(alive_)](std::optional<std::string> kept) {
                    // alive_ dies with the presenter, so a store answer that arrives after
                    // destruction returns without touching members.
                    if (alive.expired())
                        return;
                    passwordPending_ = false;
                    // A missing or empty answer leaves the password read from the file in place.
                    if (kept && !kept->empty())
                        ports_.view->SetPasswordText(*kept);
                    // If OnVersionAnswer wanted an automatic sign-in while the store was still
                    // answering, it runs now, once, because exchange clears the flag.
                    if (std::exchange(autoLoginDeferred_, false))
                        LoginClick();
                });
        }
    }
    v.SetAutoLogin(settings::kAutoLoginForLogin.Read() == 1);
    v.SetNotice("");
    if (TTxtLog* log = ProcessLog())
        log->WriteLog("[RUN] 启动");
    if (ports_.timer)
        ports_.timer->start(1000, [this] { TimerTick(); });
}

TLoginPresenter::~TLoginPresenter() {
    if (ports_.timer)
        ports_.timer->stop();
}

void TLoginPresenter::Dispatch(platform::Message& msg) {
    // The transport code travels in wParam: 1 means the request succeeded, and -1 is what this
    // class passes itself when no worker could start.
    const int code = static_cast<int>(msg.wParam);
    switch (msg.number) {
        case WM_TRD_VERINFO:
            OnVersionAnswer(code, msg.text());
            break;
        case WM_TRD_ENTERPRISE:
            OnEnterpriseAnswer(code, msg.text());
            break;
        case WM_TRD_APPLOGIN:
            OnAppLoginAnswer(code, msg.text());
            break;
        case kWmLoginBoxClosed:
            OnLoginBoxClosed();
            break;
        default:
            break;
    }
}

void TLoginPresenter::StartUp() {
    ports_.view->SetTickVisible(false);
    ports_.view->SetLoginEnabled(false);
    StartVersionCheck();
}

void TLoginPresenter::StartVersionCheck(VersionCheckAsker asker) {
    if (asker == VersionCheckAsker::Agent)
        agentAwaitsVersion_ = true;
    const std::string url = VersionDocumentUrl();
    LogRun("正在检查版本");
    try {
        ports_.startRequest(TAppUrlRequest::VerInfo, url, handle());
    } catch (const std::exception& e) {
        // No thread: answer as a failed request, so the countdown retries.
        OnVersionAnswer(-1, std::string("线程启动失败:") + e.what());
    }
}

// Creates a ManualTimer when none was given, so the restart below always has a timer. The timer is
// stopped and restarted on every tick.
void TLoginPresenter::TimerTick() {
    if (!ports_.timer)
        ports_.timer = std::make_unique<platform::ManualTimer>();
    ports_.timer->stop();
    TStartupFlags& flags = StartupFlags();
    if (flags.countdown) {
        // Counts whole seconds since the failure. For example, 3.4 s elapsed gives 3, so the tick
        // shows 7; at 10 or more the countdown ends and the check is retried.
        const auto elapsed = (ports_.clock->now().toMsecs() - countdownStart_.toMsecs()) / 1000;
        const auto left = kCountdownSeconds - elapsed;
        if (left > 0) {
            ports_.view->SetTickText(std::to_string(left));
        } else {
            ports_.view->SetTickVisible(false);
            ports_.view->SetNotice("正在重连...");
            flags.countdown = false;
            StartVersionCheck();
        }
    }
    ports_.timer->start(1000, [this] { TimerTick(); });
}

void TLoginPresenter::OnVersionAnswer(int transportCode, const std::string& text) {
    TStartupFlags& flags = StartupFlags();
    // Any code but 1 is a transport failure. A certificate refusal found in the text replaces the
    // generic wording in both the agent's box and the notice.
    if (transportCode != 1) {
        LogError("<检查自动升级信息时-网络错误> " + text);
        const std::string refused = CertificateFailureIn(text);
        ReportVersionOutcome(VersionOutcome::Failed,
                             refused.empty() ? "无法连接版本服务器" : refused);
        // The countdown runs only while StartupFlags().startUp is set and before the hand-over, so
        // a check the agent starts later never retries on its own.
        if (flags.startUp && !handedOver_) {
            ports_.view->SetNotice(refused.empty() ? "连接外网失败-网络错误" : refused);
            countdownStart_ = ports_.clock->now();
            ports_.view->SetTickText(std::to_string(kCountdownSeconds));
            ports_.view->SetTickVisible(true);
            flags.countdown = true;
        }
        return;
    }
    if (!text.empty()) {
        ReportVersionOutcome(ProcessVersionDocument(text), "版本信息有误");
    } else {
        ReportVersionOutcome(VersionOutcome::Failed, "版本服务器没有给出版本信息");
        if (flags.startUp && !handedOver_)
            PrepareSignIn();  // without a document the sign-in still needs its preparation
    }
    if (handedOver_)
        return;  // the hidden login window stays out of the agent's way
    // An answer ends any countdown still running from an earlier failure.
    flags.countdown = false;
    ports_.view->SetTickVisible(false);
    ports_.view->SetNotice("");
    ports_.view->UseCompactHeight();
    ports_.view->SetLoginEnabled(true);
    // Automatic sign-in needs both boxes ticked and no upgrader started. While the password store
    // has not answered, it is deferred to the store's callback.
    if (ports_.view->RememberPassword() && ports_.view->AutoLogin() && !upgraderStarted_) {
        if (passwordPending_)
            autoLoginDeferred_ = true;
        else
            LoginClick();
    }
}

TLoginPresenter::VersionOutcome TLoginPresenter::ProcessVersionDocument(const std::string& text) {
    // After the hand-over, startUp is false, so a newer version opens the new-version window
    // instead of the upgrader.
    const bool startUp = StartupFlags().startUp && !handedOver_;
    const TVersionDocument doc = ParseVersionDocument(text);
    // Any State other than 1000 fails the check, but during start-up the sign-in is still prepared
    // so the agent can log in.
    if (doc.State != 1000) {
        LogError("读取版本返回状态码:" + std::to_string(doc.State) + " 错误,版本检查失败.");
        if (startUp)
            PrepareSignIn();
        return VersionOutcome::Failed;
    }
    // The document's host and port become the service address, and PrepareSignIn then skips the
    // configured one.
    host_ = doc.urlRealHostIP;
    port_ = doc.urlRealHostPort;
    if (!HasNewerVersion(doc, ports_.programFolder, ports_.readVersion)) {
        if (startUp)
            PrepareSignIn();
        return VersionOutcome::UpToDate;
    }
    if (!startUp) {
        ports_.view->ShowNewVersion(text);
        return VersionOutcome::Newer;
    }
    // Without the upgrader file the program falls back to a normal sign-in rather than stopping.
    if (platform::FileExists(UpgraderPath())) {
        LogRun("-- 退出，启动时自动升级 --");
        StartUpgrader(text);
    } else {
        LogWarn(std::string("版本升级程序 ") + kUpgraderFileName + " 不存在");
        PrepareSignIn();
    }
    return VersionOutcome::Newer;
}

void TLoginPresenter::ReportVersionOutcome(VersionOutcome outcome, const std::string& failure) {
    // Only a check the agent asked for ends in a box, and only once, since exchange clears the
    // request. Newer is skipped because the new-version window answers that case.
    if (!std::exchange(agentAwaitsVersion_, false) || outcome == VersionOutcome::Newer)
        return;
    const std::string text = outcome == VersionOutcome::UpToDate ? std::string("当前已是最新版本。")
                                                                 : "检查新版本失败: " + failure;
    LogRun("检查新版本: " + text);
    platform::ShowMessageBox(text);
}

std::string TLoginPresenter::UpgraderPath() const {
    return platform::JoinPath(ports_.programFolder, kUpgraderFileName);
}

void TLoginPresenter::StartUpgrader(const std::string& document) {
    std::string error;
    if (ports_.startProgram(UpgraderPath(), UpgraderArguments(ports_.programPath, document),
                            error)) {
        // upgraderStarted_ keeps OnVersionAnswer from signing in automatically once the upgrade is
        // under way.
        upgraderStarted_ = true;
        return;
    }
    LogError("启动版本升级程序失败: " + error);
    platform::ShowMessageBox(error);
}

void TLoginPresenter::UpgradeFromNewVersionWindow(const std::string& document) {
    if (platform::FileExists(UpgraderPath())) {
        LogRun("--退出-运行中版本升级!");
        StartUpgrader(document);
    } else {
        LogWarn("版本升级程序不存在 " + UpgraderPath());
    }
}

void TLoginPresenter::PrepareSignIn() {
    // Runs once; later callers such as LoginClick or a repeated version answer find prepared_ set
    // and return.
    if (prepared_)
        return;
    prepared_ = true;
    ILoginView& v = *ports_.view;
    // With no configuration file, the window is hidden, the first-run settings are shown, and the
    // window is then shown again.
    if (!platform::FileExists(ConfigFilePath())) {
        v.HideWindow();
        v.ShowFirstRunSettings();
    }
    v.ShowWindow();
    if (host_.empty()) {
        host_ = settings::kHostForLogin.Read();
        port_ = settings::kPortForLogin.Read();
        // A version address over HTTPS never leads to a sign-in over plain HTTP.
        if (IsHttpsAddress(VersionDocumentUrl()) && host_.find("://") == std::string::npos)
            host_ = "https://" + host_;
    }
    // Publishes the chosen address in the shared ServiceHostPort slot before the main window
    // prepares the agent with it.
    ServiceHostPort() = ServiceHostPortText(host_, port_);
    if (ports_.mainWindow)
        ports_.mainWindow->PrepareAgent(host_, port_);
    org_ = settings::kOrg.Read();
    urlAPPLogin_ = settings::kUrlAPPLogin.Read();
    v.SetCompanyText(settings::kCompany.Read());
    v.SetUserText(settings::kUser.Read());
    // From here on, the main window's sign-in progress comes back through OnSignInProgress.
    if (ports_.mainWindow) {
        ports_.mainWindow->SetSignInListener(
            [this](int code, const std::string& text) { OnSignInProgress(code, text); });
    }
}

void TLoginPresenter::RememberPassword() {
    const ILoginView& v = *ports_.view;
    // The flag is written first. With a store, the password goes there, and the callback blanks
    // the file copy when the store kept it or writes the password there when it did not.
    settings::kLogPSW.Write(v.RememberPassword() ? 1 : 0);
    if (v.RememberPassword()) {
        if (!ports_.passwords) {
            settings::kPSW.Write(v.PasswordText());
            return;
        }
        // In the store when it keeps it, else in the file (mode 0600).
        ports_.passwords->Save(v.PasswordText(), [password = v.PasswordText()](bool kept) {
            settings::kPSW.Write(kept ? std::string() : password);
        });
    } else {
        // The user asked not to keep it: nowhere.
        if (ports_.passwords)
            ports_.passwords->Remove();
        settings::kPSW.Write("");
    }
}

// Can be reached before any version answer, so it prepares the sign-in itself. The company, user,
// password and auto-login choices are saved before the look-up, so they persist even when the
// sign-in fails.
void TLoginPresenter::LoginClick() {
    if (!prepared_)
        PrepareSignIn();
    const ILoginView& v = *ports_.view;
    settings::kCompany.Write(v.CompanyText());
    settings::kUser.Write(v.UserText());
    RememberPassword();
    settings::kAutoLoginForLogin.Write(v.AutoLogin() ? 1 : 0);
    // The company edit is the enterprise account, sent to host_ and port_ as chosen by
    // PrepareSignIn.
    const std::string url = EnterpriseLookupUrl(host_, port_, v.CompanyText());
    // The look-up and the application sign-in take seconds; the agent sees that it runs.
    ports_.view->SetNotice("正在登录...");
    try {
        ports_.startRequest(TAppUrlRequest::Enterprise, url, handle());
    } catch (const std::exception& e) {
        OnEnterpriseAnswer(-1, std::string("线程启动失败:") + e.what());
    }
}

void TLoginPresenter::ShowLoginError(const std::string& text, const std::string& notice) {
    // The box alone on screen; the window comes back once the agent has read it.
    noticeAfterBox_ = notice;
    ports_.view->HideWindow();
    // The callback captures only the handle and posts kWmLoginBoxClosed, so the window is restored
    // through Dispatch rather than from inside the box.
    platform::ShowMessageBoxThen(
        text, [target = handle()] { platform::PostMessageTo(target, kWmLoginBoxClosed, 0); });
}

void TLoginPresenter::OnLoginBoxClosed() {
    ports_.view->SetNotice(noticeAfterBox_);
    ports_.view->ShowWindow();
}

void TLoginPresenter::Cancel() {
    // Marks the shared closing state before logging. Without an exitProgram, the presenter only
    // marks and logs.
    SetClosing();
    LogRun("--取消登录 --> 退出--");
    if (ports_.exitProgram)
        ports_.exitProgram();
}

}  // namespace shell
