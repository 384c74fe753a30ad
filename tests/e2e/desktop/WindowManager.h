// A desktop on a private X display: a window manager, and for openbox a tint2
// panel with a tray at the bottom. Started and stopped with the display, and
// waited for until the window manager owns the screen.
#pragma once

#include <memory>
#include <string>

#include "SpawnedProcess.h"

namespace e2e {

enum class Desktop {
    Bare,              // no window manager at all
    OpenboxWithPanel,  // openbox, tint2 at the bottom (taskbar, tray, clock)
    Mutter,            // GNOME's window manager on X11: no panel, no tray
};

// Where tint2 sits on openbox; the work area is the screen without its strip.
enum class PanelEdge { Bottom, Top, Left };

const char* DesktopName(Desktop desktop);

class WindowManager {
  public:
    // Starts the desktop on `display`; its files go to `folder`. Throws when it does not come
    // up (the message names the package).
    WindowManager(Desktop desktop, const std::string& display, const std::string& folder,
                  PanelEdge panel = PanelEdge::Bottom);
    ~WindowManager();
    WindowManager(const WindowManager&) = delete;
    WindowManager& operator=(const WindowManager&) = delete;

    Desktop desktop() const { return desktop_; }
    bool HasTray() const { return desktop_ == Desktop::OpenboxWithPanel; }
    // Stops the window manager (the panel stays) and starts it again, as a user's --replace.
    void Restart();

  private:
    void StartManager();
    void StopManager();

    Desktop desktop_;
    std::string display_, folder_;
    std::unique_ptr<SpawnedProcess> bus_, manager_, panel_;
    int starts_ = 0;
};

}  // namespace e2e
