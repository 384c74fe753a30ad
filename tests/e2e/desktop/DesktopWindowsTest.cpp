// The client's windows as the user sees them through a real window manager:
// what is on screen, where, above what, and which windows the taskbar lists.
// Everything is read through the window manager's EWMH properties.
#include <chrono>
#include <optional>
#include <string>
#include <thread>

#include "DesktopClientFixture.h"

using namespace std::chrono_literals;

namespace e2e {
namespace {

class DesktopWindows : public OnEachDesktop {};

TEST_P(DesktopWindows, SignedInMainWindowIsManagedAndFillsTheWorkArea) {
    StartClient();
    ASSERT_TRUE(WaitForWindow("Quorvel")) << Describe(Windows()) << Diagnostics();
    const EwmhFacts x = X11();
    ASSERT_TRUE(x.WindowManagerRunning());
    const XRect area = x.WorkArea();
    if (desktop_->HasTray()) {
        EXPECT_LT(area.height, x.ScreenSize().height) << "the panel reserves its strip";
    }
    XWindowFacts main;
    ASSERT_TRUE(WaitFor(
        [&] {
            main = *Window("Quorvel");
            return main.Has("MAXIMIZED_VERT") && main.Has("MAXIMIZED_HORZ");
        },
        10s))
        << Describe(Windows());
    EXPECT_TRUE(area.Contains(main.frame)) << Describe(Windows());
    Screenshot("main");
}

INSTANTIATE_ON_EACH_DESKTOP(DesktopWindows);

}  // namespace
}  // namespace e2e
