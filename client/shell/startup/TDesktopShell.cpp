/*
 * Owns the login window and its presenter, and serves the main window's requests for settings, the
 * about window, version checks and the service address. The constructor hands the presenter its
 * ports (the message loop, the login form, the password store, a timer and the exit call) and
 * routes the form's buttons to the presenter. ExitProgram is the single exit path: it marks the
 * program as closing, runs OnShutdown and quits the Qt application, and a flag turns every later
 * call into a no-op.
 */
#include "client/shell/startup/TDesktopShell.h"

#include <QApplication>

#include "client/core/SignInContext.h"
#include "client/core/TxtLog.h"
#include "client/service/WorkerShared.h"
#include "platform/qt/QtPeriodicTimer.h"
#include "platform/windows/ForceForeground.h"

using service::SetClosing;

namespace shell {

using core::IMainWindow;
using core::StartupFlags;
using core::VersionCheckAsker;

TDesktopShell::TDesktopShell(platform::MessageLoop& loop, IPasswordStore* passwords) {
    TLoginPorts ports;
    ports.loop = &loop;
    // form_ is declared before presenter_, so the form already exists when its address is handed
    // over.
    ports.view = &form_;
    ports.passwords = passwords;
    ports.timer = std::make_unique<platform::QtPeriodicTimer>();
    ports.exitProgram = [this] { ExitProgram(); };
    presenter_ = std::make_unique<TLoginPresenter>(std::move(ports));
    form_.OnLogin = [this] { presenter_->LoginClick(); };
    form_.OnCancel = [this] { presenter_->Cancel(); };
    // First-run settings open the dialog without its close button; ShowSettingsDialog opens the
    // same dialog with it.
    form_.OnFirstRunSettings = [this] {
        TfmSetup& setup = SetupDialog();
        setup.LoadSettings();
        setup.SetCloseButton(false);
        setup.exec();
    };
    form_.OnUpgrade = [this](const std::string& doc) {
        presenter_->UpgradeFromNewVersionWindow(doc);
    };
}

TDesktopShell::~TDesktopShell() = default;

void TDesktopShell::SetMainWindow(IMainWindow* mainWindow, QWidget* mainWidget) {
    presenter_->SetMainWindow(mainWindow);
    mainWidget_ = mainWidget;
}

void TDesktopShell::StartUp() {
    // The shared start-up flags are returned to their defaults before each start-up run.
    StartupFlags() = {};
    presenter_->StartUp();
    form_.show();
}

void TDesktopShell::BringForward() {
    // After hand-over the main widget comes forward; before it, only a visible login window does,
    // and otherwise nothing happens.
    if (presenter_->HandedOver() && mainWidget_) {
        platform::ForceForeground(mainWidget_);
    } else if (!form_.isHidden()) {
        platform::ForceForeground(&form_);  // the login window only restores
    }
}

void TDesktopShell::ExitProgram() {
    // Signals, the end of the session, the main window and main's call after the loop can all
    // arrive here; only the first runs the sequence.
    if (exiting_)
        return;
    exiting_ = true;
    // SetClosing runs before OnShutdown, and the login window is closed last, together with the
    // request that ends the Qt loop.
    SetClosing();
    if (OnShutdown)
        OnShutdown();
    CloseLoginWindow();
}

void TDesktopShell::StartVersionCheck(VersionCheckAsker asker) {
    presenter_->StartVersionCheck(asker);
}

TfmSetup& TDesktopShell::SetupDialog() {
    // The dialog is made on first use and reused after that; LoadSettings at each opening
    // refreshes its fields.
    if (!setup_)
        setup_ = std::make_unique<TfmSetup>();
    return *setup_;
}

void TDesktopShell::ShowSettingsDialog() {
    TfmSetup& setup = SetupDialog();
    setup.LoadSettings();
    setup.SetCloseButton(true);
    setup.exec();
}

void TDesktopShell::ShowAboutWindow() {
    // The about window is created once but refilled from a fresh about model each time it is
    // shown.
    if (!about_)
        about_ = std::make_unique<TfmAbout>(platform::ProgramVersion());
    about_->Fill(BuildAboutModel(platform::ProgramVersion()));
    about_->exec();
}

std::string TDesktopShell::ServiceHost() const {
    return presenter_->ServiceHost();
}
int TDesktopShell::ServicePort() const {
    return presenter_->ServicePort();
}

void TDesktopShell::CloseLoginWindow() {
    form_.CloseForGood();
    QApplication::quit();
}

}  // namespace shell
