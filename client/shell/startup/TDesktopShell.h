// The desktop shell of the program: the login window with its presenter, the
// settings dialog and the about window, what the main window asks of them,
// and the program's exit sequence.
#pragma once

#include <QObject>
#include <functional>
#include <memory>

#include "client/core/IMainWindow.h"
#include "client/core/IShellActions.h"
#include "client/shell/login/TLoginPresenter.h"
#include "client/shell/windows/TfmAbout.h"
#include "client/shell/windows/TfmSetup.h"
#include "client/shell/windows/TmForm.h"

class QWidget;

namespace shell {

class TDesktopShell : public core::IShellActions {
  public:
    // Creates the login window: settles the data folder, loads the remembered
    // fields and writes "[RUN] 启动".
    TDesktopShell(platform::MessageLoop& loop, IPasswordStore* passwords);
    ~TDesktopShell() override;

    void SetMainWindow(core::IMainWindow* mainWindow, QWidget* mainWidget);
    // Runs when the program leaves: closes the main window and frees the agent.
    std::function<void()> OnShutdown;

    // The start-up steps and the login window shown.
    void StartUp();
    // A second start: restore, then show the main window when it was in use.
    void BringForward();
    // "退出", cancel, a termination signal or the end of the desktop session. Runs once.
    void ExitProgram();

    // IShellActions
    void StartVersionCheck(core::VersionCheckAsker asker) override;
    void ShowSettingsDialog() override;
    void ShowAboutWindow() override;
    std::string ServiceHost() const override;
    int ServicePort() const override;
    void CloseLoginWindow() override;

    TmForm& LoginWindow() { return form_; }
    TLoginPresenter& Presenter() { return *presenter_; }

  private:
    TfmSetup& SetupDialog();

    TmForm form_;
    std::unique_ptr<TLoginPresenter> presenter_;
    std::unique_ptr<TfmSetup> setup_;
    std::unique_ptr<TfmAbout> about_;
    QWidget* mainWidget_ = nullptr;
    bool exiting_ = false;
};

}  // namespace shell
