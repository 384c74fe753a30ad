/*
 * Computes the phone simulator's position beside the main window and what closing the main window
 * does.
 */
#include "client/webhost/WindowPlacement.h"

namespace webhost {

TPoint PhoneSimulatorPosition(int windowLeft, int windowTop, int clientWidth, int simulatorWidth,
                              int screenWidth) {
    // Example: left 100, client width 800 and simulator width 400 give x 914; on a 1280-pixel
    // screen, 1314 passes the edge, so x becomes 872.
    TPoint p{windowLeft + clientWidth + 14, windowTop};
    if (p.x + simulatorWidth > screenWidth)
        p.x = screenWidth - simulatorWidth - 8;
    return p;
}

CloseAction DecideCloseAction(bool exiting, bool trayAvailable) {
    if (exiting)
        return CloseAction::Close;
    return trayAvailable ? CloseAction::Hide : CloseAction::Minimize;
}

}  // namespace webhost
