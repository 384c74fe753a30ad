// The answers of the sign-in sequence handled by the login window's logic:
// the enterprise look-up (M=1021), the application sign-in (M=2001) and the
// agent sign-in (M=1000) with its menus (UserMenu), which the main window
// prepares as it does. No request goes out.
#include <memory>

#include "client/core/IMainWindow.h"
#include "client/core/SignInContext.h"
#include "client/shell/login/TLoginPresenter.h"
#include "client/webhost/AppMenus.h"
#include "fuzz/FuzzInput.h"
#include "platform/ManualMessageLoop.h"
#include "platform/MessageBox.h"

using core::IMainWindow;
using core::SignInContext;
using service::TAppUrlRequest;
using shell::ILoginView;
using shell::TLoginPorts;
using shell::TLoginPresenter;

namespace {

// Gives the presenter fixed company, user and password texts and ignores every setter and window
// call, so sign-in runs with no window shown.
struct SilentLoginView : ILoginView {
    std::string CompanyText() const override { return "demo"; }
    void SetCompanyText(const std::string&) override {}
    std::string UserText() const override { return "agent1"; }
    void SetUserText(const std::string&) override {}
    std::string PasswordText() const override { return "1234"; }
    void SetPasswordText(const std::string&) override {}
    bool RememberPassword() const override { return false; }
    void SetRememberPassword(bool) override {}
    bool AutoLogin() const override { return false; }
    void SetAutoLogin(bool) override {}
    void SetNotice(const std::string&) override {}
    void SetTickVisible(bool) override {}
    void SetTickText(const std::string&) override {}
    void SetLoginEnabled(bool) override {}
    void UseCompactHeight() override {}
    void ShowWindow() override {}
    void HideWindow() override {}
    void ShowFirstRunSettings() override {}
    void ShowNewVersion(const std::string&) override {}
};

// Every call does nothing except PrepareAppMenus. That one runs the first app's menus in
// SignInContext through SanitizeAppMenus, as the main window does, so menus taken from the fuzzed
// answer are checked. The problems it finds are thrown away.
struct SilentMainWindow : IMainWindow {
    void SetSignInListener(SignInListener) override {}
    void PrepareAgent(const std::string&, int) override {}
    void SetEnterpriseNickName(const std::string&) override {}
    void LoginAgent(const std::string&, const std::string&) override {}
    void PrepareAppMenus() override {
        std::vector<std::string> problems;
        webhost::SanitizeAppMenus(SignInContext().FirstApp().Menus, problems);
    }
    void PreparePopups() override {}
    void ShowMainWindow() override {}
    void ResumeConnectivityMonitor() override {}
    void OpenInitialPopup() override {}
    void AppendLogLine(const std::string&) override {}
};

// Drops every message box, so an error answer does not block the run.
struct SilentMessageBox : platform::MessageBoxPort {
    void show(const std::string&, const std::string&) override {}
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The static makes the port get installed once per process, on the first input.
    static const auto installed = platform::SetMessageBoxPort(std::make_shared<SilentMessageBox>());
    (void)installed;
    const std::string answer(fuzzsupport::AsText(data, size));
    platform::ManualMessageLoop loop;
    SilentLoginView view;
    SilentMainWindow main;
    TLoginPorts ports;
    ports.loop = &loop;
    ports.view = &view;
    ports.mainWindow = &main;
    // Every request is dropped, so no answer arrives except the ones fed in below.
    ports.startRequest = [](TAppUrlRequest, const std::string&, platform::TargetHandle) {};
    ports.programFolder = fuzzsupport::ScratchFolder() + "/";
    ports.settleDataFolder = [] {};
    // The shared context is cleared for each input, so what one input left there is not read by
    // the next.
    SignInContext() = {};
    TLoginPresenter presenter(std::move(ports));
    // The same bytes go to each of the three answer handlers in the order of the sign-in sequence.
    presenter.OnEnterpriseAnswer(1, answer);
    presenter.OnAppLoginAnswer(1, answer);
    presenter.OnSignInProgress(1000, answer);
    return 0;
}
