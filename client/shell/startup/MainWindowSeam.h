// The one place that creates the program's main window.
#pragma once

#include <QWidget>
#include <functional>
#include <memory>

#include "client/agent/TRodiZerad.h"
#include "client/shell/IMainWindow.h"
#include "client/shell/IShellActions.h"

struct TMainWindow {
    std::unique_ptr<QWidget> widget;
    IMainWindow* window = nullptr;  // the same object as widget
};

// `onExit` runs "退出". Today this returns the stand-in main window.
TMainWindow CreateMainWindow(TRodiZerad& agent, IShellActions& shell, std::function<void()> onExit);
