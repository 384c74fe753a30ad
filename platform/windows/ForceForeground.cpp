#include "platform/windows/ForceForeground.h"

#include <QApplication>
#include <QWidget>

namespace platform {

bool ForceForeground(QWidget* window) {
    if (window == nullptr)
        return false;
    // Out of the taskbar or tray as it went in: a maximised window stays maximised.
    if (window->isMinimized())
        window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
    if (!window->isVisible())
        window->show();
    if (QApplication::activeWindow() == window)
        return true;
    window->raise();
    window->activateWindow();
    return QApplication::activeWindow() == window;
}

}  // namespace platform
