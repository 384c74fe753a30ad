// What the login window and the start-up need of the main window. The main
// window implements it; tests use a recording stand-in.
#pragma once

#include <functional>
#include <string>

namespace core {

class IMainWindow {
  public:
    virtual ~IMainWindow() = default;

    // Receives each piece of progress of the agent sign-in: code 1000 with the
    // sign-in answer (a JSON object), any other code with a text to show.
    using SignInListener = std::function<void(int code, const std::string& text)>;
    virtual void SetSignInListener(SignInListener listener) = 0;

    // The agent's preparation: InitAgent, the service host and port, and
    // SetWarnEnabled with the state of "启用系统来电弹屏".
    virtual void PrepareAgent(const std::string& host, int port) = 0;
    // The enterprise nickname of the look-up answer, handed to the agent.
    virtual void SetEnterpriseNickName(const std::string& nickName) = 0;

    // The sign-in sequence's calls, in this order.
    virtual void LoginAgent(const std::string& userAccount, const std::string& password) = 0;
    virtual void PrepareAppMenus() = 0;
    virtual void PreparePopups() = 0;
    virtual void ShowMainWindow() = 0;
    virtual void ResumeConnectivityMonitor() = 0;
    // Opens the first pop-up (number kind 0, number "---") and marks it
    // finished at once, so that the first call reuses it.
    virtual void OpenInitialPopup() = 0;

    // Appends a line to the log view.
    virtual void AppendLogLine(const std::string& line) = 0;
};

}  // namespace core
