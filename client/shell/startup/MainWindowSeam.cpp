#include "client/shell/startup/MainWindowSeam.h"

#include "client/shell/startup/StandInMainWindow.h"

TMainWindow CreateMainWindow(TRodiZerad& agent, IShellActions& shell,
                             std::function<void()> onExit) {
    auto window = std::make_unique<StandInMainWindow>(agent, shell);
    window->OnExit = std::move(onExit);
    TMainWindow result;
    result.window = window.get();
    result.widget = std::move(window);
    return result;
}
