// The one place that creates the program's main window with the call windows
// it opens.
#pragma once

#include <QWidget>
#include <functional>
#include <memory>
#include <string>

#include "client/agent/TRodiZerad.h"
#include "client/core/IMainWindow.h"
#include "client/core/IShellActions.h"
#include "platform/MessageTarget.h"

namespace webhost {
class TfmContainer;
}

namespace shell {

class TCallWindows;

struct TMainWindow {
    TMainWindow();
    ~TMainWindow();
    TMainWindow(TMainWindow&&) noexcept;
    TMainWindow& operator=(TMainWindow&&) noexcept;

    std::unique_ptr<TCallWindows> callWindows;
    std::unique_ptr<webhost::TfmContainer> container;
    core::IMainWindow* window = nullptr;  // the container's logic
    QWidget* widget = nullptr;            // the container

    // "退出": the main window's exit sequence (runs once).
    void Exit();
    // A number to dial from the desktop; it waits for the sign-in.
    void RequestDial(const std::string& number);
};

// `closeAgent` shuts the agent down in order; the exit sequence calls it.
TMainWindow CreateMainWindow(agent::TRodiZerad& agent, core::IShellActions& shell,
                             platform::MessageLoop& loop, std::function<void()> closeAgent);

}  // namespace shell
