// The login window's logic: the version answer and its countdown, the
// preparation of the sign-in, the login click, the enterprise look-up and the
// application sign-in answers, the hand-over to the main window, and cancel.
// User-interface thread only; the requests run on TTrdGetAppURL workers.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "client/core/IMainWindow.h"
#include "client/core/IShellActions.h"
#include "client/service/TTrdGetAppURL.h"
#include "client/service/WindowMessages.h"
#include "client/shell/login/ILoginView.h"
#include "client/shell/login/IPasswordStore.h"
#include "client/shell/login/VersionCheck.h"
#include "platform/Clock.h"
#include "platform/MessageTarget.h"
#include "platform/PeriodicTimer.h"

namespace shell {

// The built-in service provider, told by a look-up answer with AgentCompanyInfo.
inline constexpr char kBuiltInProviderName[] = "Quorvel 云呼叫中心";
inline constexpr char kBuiltInProviderUrl[] = "http://127.0.0.1:8081/";

struct TLoginPorts {
    platform::MessageLoop* loop = nullptr;  // the user-interface thread's loop
    core::IMainWindow* mainWindow = nullptr;
    ILoginView* view = nullptr;
    IPasswordStore* passwords = nullptr;             // none: PSW in RodiZerad.ini
    const platform::Clock* clock = nullptr;          // the process clock when null
    std::unique_ptr<platform::PeriodicTimer> timer;  // Timer1, 1 s
    // Starts one request; the answer is posted to the target. TTrdGetAppURL by default.
    std::function<void(service::TAppUrlRequest, const std::string& url, platform::TargetHandle)>
        startRequest;
    FileVersionReader readVersion;  // platform::ReadFileVersion by default
    // Starts the upgrader; platform::StartDetached by default.
    std::function<bool(const std::string&, const std::vector<std::string>&, std::string&)>
        startProgram;
    std::string programFolder;  // platform::ProgramFolder() when empty
    std::string programPath;    // the running program; /proc/self/exe when empty
    // Runs at creation to settle the data folder; InitDataFolder("Quorvel") by default.
    std::function<void()> settleDataFolder;
    // Closes the main window and the login window: the end of the program.
    std::function<void()> exitProgram;
};

class TLoginPresenter {
  public:
    explicit TLoginPresenter(TLoginPorts ports);  // the window's creation
    ~TLoginPresenter();
    TLoginPresenter(const TLoginPresenter&) = delete;
    TLoginPresenter& operator=(const TLoginPresenter&) = delete;

    // The start-up steps: hide slTick, disable btnLogin, StartVersionCheck.
    void StartUp();
    void StartVersionCheck(core::VersionCheckAsker asker = core::VersionCheckAsker::Program);
    void PrepareSignIn();
    void LoginClick();
    void Cancel();
    // Hides the window and shows the box; the window comes back when the box is closed, with
    // notice in its notice line (a refused certificate's reason stays readable there).
    void ShowLoginError(const std::string& text, const std::string& notice = "");
    void OnSignInProgress(int code, const std::string& text);
    // The new-version window's button.
    void UpgradeFromNewVersionWindow(const std::string& document);

    // The answers (normally posted to handle() by the workers).
    void OnVersionAnswer(int transportCode, const std::string& text);
    void OnEnterpriseAnswer(int transportCode, const std::string& text);
    void OnAppLoginAnswer(int transportCode, const std::string& text);
    void TimerTick();

    // The main window is created after the login window.
    void SetMainWindow(core::IMainWindow* mainWindow) { ports_.mainWindow = mainWindow; }

    platform::TargetHandle handle() const { return target_.handle(); }
    const std::string& ServiceHost() const { return host_; }
    int ServicePort() const { return port_; }
    bool Prepared() const { return prepared_; }
    bool PasswordPending() const { return passwordPending_; }
    bool HandedOver() const { return handedOver_; }

  private:
    // Posted to handle() by the box of ShowLoginError once it is closed.
    static constexpr unsigned kWmLoginBoxClosed = service::WM_USER + 203;

    void OnLoginBoxClosed();
    enum class VersionOutcome { Failed, UpToDate, Newer };
    VersionOutcome ProcessVersionDocument(const std::string& text);
    // The agent's own check ends in a box unless the new-version window answered it.
    void ReportVersionOutcome(VersionOutcome outcome, const std::string& failure);
    void StartUpgrader(const std::string& document);
    void StartAppLogin();
    void StartAgentSignIn();
    void Dispatch(platform::Message& msg);
    void RememberPassword();
    std::string UpgraderPath() const;

    TLoginPorts ports_;
    platform::MessageTarget target_;
    std::string host_;
    int port_ = 0;
    std::string noticeAfterBox_;
    std::string org_;          // configuration key Org
    std::string urlAPPLogin_;  // configuration key urlAPPLogin
    platform::DateTime countdownStart_;
    bool prepared_ = false;
    bool handedOver_ = false;
    bool agentAwaitsVersion_ = false;  // the next version answer is told to the agent
    bool upgraderStarted_ = false;
    bool passwordPending_ = false;    // the secret store has not answered yet
    bool autoLoginDeferred_ = false;  // the automatic sign-in waits for that answer
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace shell
