// The answers of the enterprise look-up, the application sign-in and the
// agent sign-in, which fill the sign-in context.
#include <nlohmann/json.hpp>

#include "client/core/SettingsTable.h"
#include "client/core/SignInContext.h"
#include "client/core/TxtLog.h"
#include "client/service/ApiQuery.h"
#include "client/service/TlsOptions.h"
#include "client/shell/login/JsonMembers.h"
#include "client/shell/login/MatchOrganization.h"
#include "client/shell/login/SignInAddresses.h"
#include "client/shell/login/TLoginPresenter.h"
#include "platform/MessageBox.h"

using service::CertificateFailureIn;
using service::TAppUrlRequest;
using service::UrlWithPasswordMasked;

namespace shell {

using core::IMainWindow;
using core::LogError;
using core::LogRun;
using core::LogWarn;
using core::SignInContext;
using core::TAppInfo;
using core::TAPPMenu;
using core::TAppSubMenu;
using core::TSignInContext;
namespace settings = core::settings;

using nlohmann::json;

// On State 1000 with an EnterpriseID and a first application object, fills the sign-in context and
// continues with StartAppLogin. Every other outcome ends in ShowLoginError, which hides the window
// until the box is closed.
void TLoginPresenter::OnEnterpriseAnswer(int transportCode, const std::string& text) {
    if (transportCode != 1) {
        LogError("<读取应用信息时网络错误> " + text);
        // CertificateFailureIn's result becomes the notice left in the window after the box.
        ShowLoginError("<读取应用信息时网络错误> " + text + "\n\r重新运行!",
                       CertificateFailureIn(text));
        return;
    }
    if (text.empty()) {
        LogError("取云应用配置信息，返回长度为0,系统错误5001");
        ShowLoginError("取云应用配置信息，返回长度为0,系统错误(5001)");
        return;
    }
    LogRun("APPURL返回:" + text);
    // Parsing without exceptions yields a discarded value on bad JSON, which is_object rejects.
    // Malformed text therefore gets the same message as a missing State.
    const json answer = json::parse(text, nullptr, false);
    int state = 0;
    if (!answer.is_object() || !ReadInt(answer, "State", state)) {
        LogWarn("帐户未选择应用，请登录云平台选择应用");
        ShowLoginError("帐户未选择应用，请登录云平台选择应用");
        return;
    }
    TSignInContext& c = SignInContext();
    // Any AgentCompanyInfo member, whatever its value, sets the provider, even when the State
    // below is an error.
    if (answer.contains("AgentCompanyInfo"))
        c.Provider = {kBuiltInProviderName, kBuiltInProviderUrl};
    switch (state) {
        case 1000: {
            const auto apps = answer.find("AppInfo");
            std::string enterpriseId;
            if (!ReadString(answer, "EnterpriseID", enterpriseId) || enterpriseId.empty() ||
                apps == answer.end() || !apps->is_array() || apps->empty() ||
                !apps->front().is_object()) {
                // Without the enterprise or an application there is nothing to sign in to.
                LogWarn("帐户未选择应用，请登录云平台选择应用: 应答缺少 EnterpriseID 或 AppInfo");
                ShowLoginError("帐户未选择应用，请登录云平台选择应用");
                return;
            }
            ReadString(answer, "EnterpriseName", c.EnterpriseName);
            ReadString(answer, "EnterpriseNickName", c.EnterpriseNickName);
            c.EnterpriseID = enterpriseId;
            if (ports_.mainWindow)
                ports_.mainWindow->SetEnterpriseNickName(c.EnterpriseNickName);
            // Apps gets one entry per array element, but only the first is filled, and
            // StartAppLogin reads only FirstApp.
            c.Apps.assign(apps->size(), TAppInfo{});
            const json& first = apps->front();
            ReadInt(first, "AppId", c.Apps[0].AppId);
            ReadString(first, "AppName", c.Apps[0].AppName);
            ReadString(first, "urlLogin", c.Apps[0].urlLogin);
            StartAppLogin();
            return;
        }
        case 4001:
            ShowLoginError("帐户名错误（4001)");
            return;
        case 4002:
            ShowLoginError("系统错误(4002)");
            return;
        case 4007:
            ShowLoginError("企业登录名不存在,请重新输入");
            return;
        default:
            ShowLoginError("系统错误(" + std::to_string(state) + ")");
            return;
    }
}

void TLoginPresenter::StartAppLogin() {
    const TSignInContext& c = SignInContext();
    // A configured urlAPPLogin overrides the first application's urlLogin.
    const std::string base = urlAPPLogin_.empty() ? c.FirstApp().urlLogin : urlAPPLogin_;
    // The clock's msec field is sent as R.
    const int r = ports_.clock->now().msec;
    const std::string url = AppLoginUrl(base, c.EnterpriseID, r, ports_.view->UserText(),
                                        ports_.view->PasswordText(), c.FirstApp().AppId);
    if (ports_.mainWindow) {
        // The log view shows the address without the password digest.
        ports_.mainWindow->AppendLogLine(UrlWithPasswordMasked(url, "***"));
    }
    try {
        ports_.startRequest(TAppUrlRequest::AppLogin, url, handle());
    } catch (const std::exception& e) {
        OnAppLoginAnswer(-1, std::string("线程启动失败:") + e.what());
    }
}

void TLoginPresenter::OnAppLoginAnswer(int transportCode, const std::string& text) {
    // Logged before any check, so failures and bodies alike reach the run log. With DebugApp set
    // to 1, the raw answer is also shown in a box.
    LogRun("应用系统验证返回:" + text);
    if (settings::kDebugApp.Read() == 1)
        platform::ShowMessageBox(text);
    if (transportCode != 1) {
        LogError("<应用系统登录时网络错误> " + text);
        platform::ShowMessageBox("<应用系统登录时网络错误> " + text);
        // Unlike the look-up, a transport failure here keeps the window visible and shows the box
        // directly, leaving any certificate reason in the notice.
        ports_.view->SetNotice(CertificateFailureIn(text));
        return;
    }
    if (text.empty()) {
        ShowLoginError("登录应用系统错误(5002)");
        return;
    }
    if (ports_.mainWindow)
        ports_.mainWindow->AppendLogLine("<APP验证> " + text);
    LogRun("<APP验证> " + text);
    const json answer = json::parse(text, nullptr, false);
    int state = 0;
    // A non-object answer or a non-integer State leaves state at 0, which falls to the generic
    // error below after the warning box.
    if (!answer.is_object()) {
        platform::ShowMessageBox("State数据异常:应答不是 JSON 对象");
    } else if (!ReadInt(answer, "State", state)) {
        platform::ShowMessageBox("State数据异常:State 不是整数");
        state = 0;
    }
    if (state == 1004) {
        ShowLoginError("用户名或密码错误(1004).");
        return;
    }
    if (state != 1000) {
        ShowLoginError("用户名或密码错误(" + std::to_string(state) + ")");
        return;
    }
    TSignInContext& c = SignInContext();
    if (!ReadString(answer, "UserName", c.UserName))
        platform::ShowMessageBox("UserName数据异常:UserName 不是文本");
    std::string agentId;
    if (ReadString(answer, "AgentID", agentId)) {
        // Every non-digit becomes '0', so "12a4" gives "1204" and AgentID holds digits only.
        for (char& ch : agentId) {
            if (ch < '0' || ch > '9')
                ch = '0';
        }
        c.AgentID = agentId;
    } else {
        platform::ShowMessageBox("AgentID数据异常:AgentID 不是文本");
    }
    int mode = 1;
    // A missing or non-integer VerificationMode counts as 1.
    c.VerificationMode = ReadInt(answer, "VerificationMode", mode) ? mode : 1;
    if (!ReadString(answer, "Organization", c.Organization))
        platform::ShowMessageBox("<警告> 没有组织架构数据!");
    // An empty organization, whether absent or sent empty, falls back to the configured Org.
    if (c.Organization.empty())
        c.Organization = org_;
    // Only mode 1 builds the scope and requires the enterprise nickname to match the organization;
    // other modes sign the agent in directly.
    if (c.VerificationMode != 1) {
        StartAgentSignIn();
        return;
    }
    c.Scope = "{\"Scope\":[{\"Scope\":\"" + c.Organization + "\"}]}";
    if (MatchOrganization(c.EnterpriseNickName, c.Organization)) {
        StartAgentSignIn();
    } else {
        ShowLoginError("企业帐户错误(1005)：组织架构中无登录名");
    }
}

void TLoginPresenter::StartAgentSignIn() {
    // The main window performs the agent sign-in and reports back through the listener
    // PrepareSignIn installed.
    if (ports_.mainWindow)
        ports_.mainWindow->LoginAgent(ports_.view->UserText(), ports_.view->PasswordText());
}

void TLoginPresenter::OnSignInProgress(int code, const std::string& text) {
    // An error status comes without a body; the agent still has to see that it failed.
    ports_.view->SetNotice(text.empty() && code != 1000
                               ? "坐席登录失败，服务器没有应答内容 (" + std::to_string(code) + ")"
                               : text);
    // Every report updates the notice, but only the first 1000 hands over; later reports stop
    // here.
    if (code != 1000 || handedOver_)
        return;
    const json answer = json::parse(text, nullptr, false);
    TAppInfo& app = SignInContext().FirstApp();
    // Missing URLs are logged but do not stop the hand-over.
    if (!ReadString(answer, "RingUrl", app.RingUrl) ||
        !ReadString(answer, "LoginUrl", app.LoginUrl))
        LogWarn("坐席登录应答缺少 RingUrl 或 LoginUrl");
    app.BusinessCaption = "业务受理";
    app.HomeCaption = "登录业务系统";
    const auto menus = answer.is_object() ? answer.find("UserMenu") : answer.end();
    // A UserMenu array replaces the menus, one per element, with sub-menus taken only from an
    // element's Menus array. Without the array, the existing menus stay.
    if (answer.is_object() && menus != answer.end() && menus->is_array()) {
        app.Menus.clear();
        for (const json& m : *menus) {
            TAPPMenu menu;
            ReadString(m, "MenuName", menu.MenuName);
            const auto subs = m.is_object() ? m.find("Menus") : m.end();
            if (m.is_object() && subs != m.end() && subs->is_array()) {
                for (const json& s : *subs) {
                    TAppSubMenu sub;
                    ReadString(s, "SubMenuName", sub.SubMenuName);
                    ReadString(s, "SubMenuUrl", sub.SubMenuUrl);
                    menu.SubMenus.push_back(std::move(sub));
                }
            }
            app.Menus.push_back(std::move(menu));
        }
    }
    // Set before the main window appears, so later version answers and progress reports leave the
    // hidden login window alone.
    handedOver_ = true;
    ports_.view->HideWindow();
    if (IMainWindow* w = ports_.mainWindow) {
        w->PrepareAppMenus();
        w->PreparePopups();
        w->ShowMainWindow();
        w->ResumeConnectivityMonitor();
        w->AppendLogLine("-Init Create Shell -");
        w->OpenInitialPopup();
    }
}

}  // namespace shell
