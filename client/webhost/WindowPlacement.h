// Where the main window places its companions, and what closing it does.
#pragma once

namespace webhost {

struct TPoint {
    int x = 0, y = 0;
    bool operator==(const TPoint&) const = default;
};

// The phone simulator beside the main window: top at the window's top, left at its left plus
// client width plus 14, moved left to end 8 pixels before the screen's right edge if it would
// reach past it.
TPoint PhoneSimulatorPosition(int windowLeft, int windowTop, int clientWidth, int simulatorWidth,
                              int screenWidth);

// Where the main window stands when the phone simulator is asked for; the simulator places
// itself with its own width.
struct TSimulatorAnchor {
    int windowLeft = 0, windowTop = 0, clientWidth = 0, screenWidth = 0;
    TPoint For(int simulatorWidth) const {
        return PhoneSimulatorPosition(windowLeft, windowTop, clientWidth, simulatorWidth,
                                      screenWidth);
    }
};

enum class CloseAction { Hide, Minimize, Close };

// "退出" closes for good; any other close hides the window into the tray, or minimises it when
// there is no tray, so that the program stays reachable.
CloseAction DecideCloseAction(bool exiting, bool trayAvailable);

}  // namespace webhost
