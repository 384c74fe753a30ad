/*
 * Restores a minimised window, shows a hidden one, then raises and activates it unless it is
 * already active, and returns whether it is now the active window.
 */
#include "platform/qt/ForceForeground.h"

#include <QApplication>
#include <QWidget>

namespace platform {

bool ForceForeground(QWidget* window) {
    if (window == nullptr)
        return false;
    if (window->isMinimized())
        window->showNormal();
    if (!window->isVisible())
        window->show();
    if (QApplication::activeWindow() == window)
        return true;
    window->raise();
    window->activateWindow();
    return QApplication::activeWindow() == window;
}

}  // namespace platform
