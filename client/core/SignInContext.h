// The process-wide values that the sign-in sequence fills and the main window,
// the agent's host and the about window read. User-interface thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace core {

struct TAppSubMenu {
    std::string SubMenuName;
    std::string SubMenuUrl;
};

struct TAPPMenu {
    std::string MenuName;
    std::vector<TAppSubMenu> SubMenus;
};

struct TAppInfo {
    std::int32_t AppId = 0;
    std::string AppName;
    std::string urlLogin;         // the application sign-in endpoint
    std::string BusinessCaption;  // "业务受理" once the agent is signed in
    std::string RingUrl;
    std::string HomeCaption;  // "登录业务系统" once the agent is signed in
    std::string LoginUrl;
    std::vector<TAPPMenu> Menus;
};

struct TSalesInfo {
    std::string Name;
    std::string WebAddress;
};

struct TSignInContext {
    std::string EnterpriseName;
    std::string EnterpriseNickName;
    std::string EnterpriseID;
    std::vector<TAppInfo> Apps;  // only the first entry is filled
    TSalesInfo Provider;
    std::string UserName;
    std::string AgentID;  // decimal digits
    int VerificationMode = 1;
    std::string Organization;
    std::string Scope;  // a JSON text

    // The first application, or an empty one when there is none.
    const TAppInfo& FirstApp() const;
    TAppInfo& FirstApp();
};

// The one sign-in context of the process.
TSignInContext& SignInContext();

// "host:port" of the service API ("https://host:port" over HTTPS), settled before the sign-in.
std::string& ServiceHostPort();

// The start-up flag (true until the first version answer has been handled in
// start-up mode) and the countdown flag of the login window.
struct TStartupFlags {
    bool startUp = true;
    bool countdown = false;
};
TStartupFlags& StartupFlags();

}  // namespace core
