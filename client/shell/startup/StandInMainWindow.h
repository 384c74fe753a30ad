// A minimal main window: it signs the agent in, shows the sign-in progress and
// the agent's events in a log view, and offers the shell's commands. It stands
// where the full main window with its pages goes.
#pragma once

#include <QWidget>
#include <functional>

#include "client/agent/TRodiZerad.h"
#include "client/shell/IMainWindow.h"
#include "client/shell/IShellActions.h"

class QPlainTextEdit;

class StandInMainWindow : public QWidget, public IMainWindow {
  public:
    StandInMainWindow(TRodiZerad& agent, IShellActions& shell);

    std::function<void()> OnExit;  // "退出"

    void SetSignInListener(SignInListener listener) override;
    void PrepareAgent(const std::string& host, int port) override;
    void SetEnterpriseNickName(const std::string& nickName) override;
    void LoginAgent(const std::string& userAccount, const std::string& password) override;
    void PrepareAppMenus() override;
    void PreparePopups() override;
    void ShowMainWindow() override;
    void ResumeConnectivityMonitor() override;
    void OpenInitialPopup() override;
    void AppendLogLine(const std::string& line) override;

  protected:
    void closeEvent(QCloseEvent* event) override;

  private:
    TRodiZerad& agent_;
    IShellActions& shell_;
    SignInListener listener_;
    QPlainTextEdit* log_;
};
