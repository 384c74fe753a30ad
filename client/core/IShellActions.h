// What the main window asks of the desktop shell: the version check, the
// settings dialog, the about window, the login window's service address and
// the end of the program.
#pragma once

#include <string>

namespace core {

// Who wants a version check: the program itself (start-up, retry, timer) or the agent, who is
// told the outcome even when nothing is new.
enum class VersionCheckAsker { Program, Agent };

class IShellActions {
  public:
    virtual ~IShellActions() = default;

    // A version check in its while-running mode (the start-up flag is false).
    virtual void StartVersionCheck(VersionCheckAsker asker) = 0;
    // The settings dialog from the system menu (with its close button), modal.
    virtual void ShowSettingsDialog() = 0;
    // The about window, modal, filled from the sign-in context.
    virtual void ShowAboutWindow() = 0;
    // The login window's service host and port, read again after the settings dialog.
    virtual std::string ServiceHost() const = 0;
    virtual int ServicePort() const = 0;
    // Closes the login window, which ends the program; the last step of "退出".
    virtual void CloseLoginWindow() = 0;
};

}  // namespace core
