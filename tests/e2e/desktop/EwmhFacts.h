// What the window manager tells the user's tools about the windows of a
// display, read through EWMH properties (xprop, xwininfo): stacking order,
// work area, states, types, taskbar entries and frames.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace e2e {

struct XRect {
    int x = 0, y = 0, width = 0, height = 0;
    int right() const { return x + width; }
    int bottom() const { return y + height; }
    bool Contains(const XRect& r) const {
        return r.x >= x && r.y >= y && r.right() <= right() && r.bottom() <= bottom();
    }
    bool Overlaps(const XRect& r) const {
        return r.x < right() && x < r.right() && r.y < bottom() && y < r.bottom();
    }
};

struct XWindowFacts {
    unsigned long id = 0;
    std::string title;                // _NET_WM_NAME, else WM_NAME
    pid_t pid = 0;                    // _NET_WM_PID
    std::vector<std::string> states;  // _NET_WM_STATE without the prefix: "ABOVE", "HIDDEN"...
    std::vector<std::string> types;   // _NET_WM_WINDOW_TYPE without the prefix: "NORMAL"...
    // _NET_WM_ALLOWED_ACTIONS without the prefix: "CLOSE", "MAXIMIZE_HORZ"... (the frame's
    // buttons and the window menu follow them)
    std::vector<std::string> actions;
    XRect client;           // the window itself, in root coordinates
    XRect frame;            // with the frame of _NET_FRAME_EXTENTS
    bool viewable = false;  // mapped, and its parents too

    bool Has(const std::string& state) const;
    bool Allows(const std::string& action) const;
    // As a taskbar (tint2, GNOME's, KDE's) decides: a managed window of an ordinary type
    // that does not ask to be left out.
    bool OnTaskbar() const;
};

// One line per window: title, frame, mapped or not, states; for failure messages.
std::string Describe(const std::vector<XWindowFacts>& windows);

class EwmhFacts {
  public:
    explicit EwmhFacts(std::string display) : display_(std::move(display)) {}

    bool WindowManagerRunning() const;  // _NET_SUPPORTING_WM_CHECK names a live window
    XRect ScreenSize() const;
    XRect WorkArea() const;  // of the first desktop; the whole screen without a manager
    // _NET_CLIENT_LIST_STACKING, bottom first.
    std::vector<unsigned long> Stacking() const;
    XWindowFacts Facts(unsigned long window) const;
    // The managed windows of one process, bottom first.
    std::vector<XWindowFacts> WindowsOf(pid_t pid) const;
    // The viewable top-level windows of one process, with or without a manager: what is on
    // screen. Bottom first where the manager tells the order.
    std::vector<XWindowFacts> ViewableWindowsOf(pid_t pid) const;

  private:
    std::string Xprop(const std::vector<std::string>& arguments) const;

    std::string display_;
};

}  // namespace e2e
