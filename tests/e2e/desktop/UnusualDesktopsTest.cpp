// Desktops unlike the usual one: a panel at the top or on the left, a screen smaller than the
// main window, two X screens, the window manager restarted under the running client, and no
// window manager at all. Every window stays reachable and inside what the user sees.
#include <chrono>
#include <optional>
#include <string>

#include "DesktopClientFixture.h"

using namespace std::chrono_literals;

namespace e2e {
namespace {

// The main window inside the work area, and a missed call's notification window at its bottom
// right, gone once the call is over.
class UnusualDesktop : public DesktopClientTest {
  protected:
    using DesktopClientTest::DesktopClientTest;

    void ExpectMainWindowInTheWorkArea() {
        std::optional<XWindowFacts> main;
        EXPECT_TRUE(WaitFor(
            [&] {
                main = Window("Quorvel");
                return main && X11().WorkArea().Contains(main->frame);
            },
            20s))
            << Describe(Windows()) << Diagnostics();
    }
    void ExpectMissedCallNotifiedInTheCorner(const std::string& shot) {
        Ring("13800138000");
        ASSERT_TRUE(WaitForWindow("Tallisk")) << Describe(Windows()) << Diagnostics();
        EXPECT_TRUE(WaitForBottomRightOfTheWorkArea("Tallisk"))
            << Describe(Windows()) << "work area " << X11().WorkArea().x << ","
            << X11().WorkArea().y << " " << X11().WorkArea().width << "x"
            << X11().WorkArea().height;
        Screenshot(shot);
        ASSERT_EQ(WaitForPageEvents(2, 30s).size(), 2u) << Diagnostics();
        EXPECT_TRUE(WaitFor([&] { return !Window("Tallisk").has_value(); }, 30s))
            << Describe(Windows());
    }
};

class PanelElsewhere : public ::testing::WithParamInterface<PanelEdge>, public UnusualDesktop {
  protected:
    PanelElsewhere() : UnusualDesktop({.panel = GetParam()}) {}
};

TEST_P(PanelElsewhere, WindowsKeepClearOfThePanel) {
    StartClient();
    const XRect area = X11().WorkArea();
    EXPECT_GT(area.x + area.y, 0) << "the panel's strip is at the top or the left";
    ExpectMainWindowInTheWorkArea();
    ExpectMissedCallNotifiedInTheCorner("ringing");
    ExpectEachMenuWindowInTheWorkArea();
}

INSTANTIATE_TEST_SUITE_P(Edges, PanelElsewhere, ::testing::Values(PanelEdge::Top, PanelEdge::Left),
                         [](const ::testing::TestParamInfo<PanelEdge>& info) {
                             return std::string(info.param == PanelEdge::Top ? "Top" : "Left");
                         });

class SmallScreen : public UnusualDesktop {
  protected:
    SmallScreen() : UnusualDesktop({.screen = "800x600x24"}) {}
};

TEST_F(SmallScreen, EveryWindowFitsAScreenSmallerThanTheMainWindow) {
    StartClient();
    ExpectMainWindowInTheWorkArea();
    Screenshot("main");
    ExpectMissedCallNotifiedInTheCorner("ringing");
    ExpectEachMenuWindowInTheWorkArea();
}

class TwoScreens : public UnusualDesktop {
  protected:
    TwoScreens() : UnusualDesktop({.screen = "1600x1000x24", .screens = 2}) {}
};

TEST_F(TwoScreens, WindowsOpenOnTheScreenTheClientRunsOn) {
    StartClient();
    ExpectMainWindowInTheWorkArea();
    ExpectMissedCallNotifiedInTheCorner("ringing");
    ExpectEachMenuWindowInTheWorkArea();
}

class RestartedWindowManager : public ::testing::WithParamInterface<Desktop>,
                               public UnusualDesktop {
  protected:
    RestartedWindowManager() : UnusualDesktop({.desktop = GetParam()}) {}
};

TEST_P(RestartedWindowManager, TheClientsWindowsAreManagedAgain) {
    StartClient();
    const auto maximised = [&] {
        const std::optional<XWindowFacts> w = Window("Quorvel");
        return w && w->Has("MAXIMIZED_VERT") && w->Has("MAXIMIZED_HORZ") && !w->Has("HIDDEN") &&
               X11().WorkArea().Contains(w->frame);
    };
    ASSERT_TRUE(WaitFor(maximised, 20s)) << Describe(Windows()) << Diagnostics();
    desktop_->Restart();
    EXPECT_TRUE(WaitFor(maximised, 20s)) << "after the restart\n" << Describe(Windows());
    // The taskbar lists what it did before: nothing with a tray, the main window without one.
    std::vector<std::string> listed;
    for (const XWindowFacts& w : Windows())
        if (w.OnTaskbar())
            listed.push_back(w.title.substr(0, 7));
    EXPECT_EQ(listed, desktop_->HasTray() ? std::vector<std::string>{}
                                          : std::vector<std::string>{"Quorvel"})
        << Describe(Windows());
    Screenshot("restarted");
    ExpectMissedCallNotifiedInTheCorner("ringing");
}

INSTANTIATE_ON_EACH_DESKTOP(RestartedWindowManager);

class NoWindowManager : public UnusualDesktop {
  protected:
    NoWindowManager() : UnusualDesktop({.desktop = Desktop::Bare}) {}
};

TEST_F(NoWindowManager, WindowsStayOnTheScreen) {
    StartClient();
    ASSERT_FALSE(X11().WindowManagerRunning());
    ExpectMainWindowInTheWorkArea();
    Screenshot("main");
    ExpectMissedCallNotifiedInTheCorner("ringing");
    ExpectEachMenuWindowInTheWorkArea();
}

}  // namespace
}  // namespace e2e
