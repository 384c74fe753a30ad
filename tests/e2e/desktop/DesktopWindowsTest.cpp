// The client's windows as the user sees them through a real window manager:
// what is on screen, where, above what, and which windows the taskbar lists.
// Everything is read through the window manager's EWMH properties.
#include <chrono>
#include <fstream>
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

TEST_P(DesktopWindows, RefusedSignInShowsItsBoxAloneAndTheLoginWindowAfterIt) {
    WriteSettings();
    {
        const std::string ini = data_ + "RodiZerad.ini";
        std::string text = testsupport::ReadFile(ini);
        text.replace(text.find("PSW=1234"), 8, "PSW=9999");
        std::ofstream(ini) << text;
    }
    client_ = LaunchClient("quorvel.out");
    const auto box = [&] {
        std::optional<XWindowFacts> found;
        for (const XWindowFacts& w : Windows())
            if (w.title == "Quorvel")
                found = w;
        return found;
    };
    ASSERT_TRUE(WaitFor([&] { return box().has_value(); }, 30s))
        << Describe(Windows()) << Diagnostics();
    std::this_thread::sleep_for(500ms);  // a window that came back after the box would be up now
    Screenshot("refused");
    const std::vector<XWindowFacts> windows = Windows();
    EXPECT_FALSE(Window("用户登录").has_value()) << "the login window is hidden behind its box\n"
                                                 << Describe(windows);
    // Nothing of ours above the box covers it.
    bool above = false;
    for (const XWindowFacts& w : windows) {
        if (above) {
            EXPECT_FALSE(w.frame.Overlaps(box()->frame)) << Describe(windows);
        }
        above = above || w.title == "Quorvel";
    }

    // The agent closes the box: the login window is back, ready for another try.
    ASSERT_EQ(X({"windowactivate", "--sync", std::to_string(box()->id)}).status, 0);
    ASSERT_EQ(X({"key", "Return"}).status, 0);
    EXPECT_TRUE(WaitForWindow("用户登录")) << Describe(Windows());
    EXPECT_FALSE(box().has_value()) << Describe(Windows());
    Screenshot("login-again");
}

TEST_P(DesktopWindows, NotificationWindowSitsInTheWorkAreaAndLeavesNothingWhenHidden) {
    StartClient();
    EXPECT_FALSE(Window("Tallisk").has_value()) << "nothing of it before a call\n"
                                                << Describe(Windows());
    Ring("13800138000");
    ASSERT_TRUE(WaitForWindow("Tallisk")) << Describe(Windows()) << Diagnostics();
    // At the bottom right of the work area, above the panel, frame included.
    EXPECT_TRUE(WaitForBottomRightOfTheWorkArea("Tallisk")) << Describe(Windows());
    // An alert of fixed size: it can be moved and closed, not maximised. (Some window managers
    // offer to minimise it whatever it asks.)
    const XWindowFacts alert = *Window("Tallisk");
    for (const char* action : {"MOVE", "CLOSE"})
        EXPECT_TRUE(alert.Allows(action)) << action;
    for (const char* action : {"MAXIMIZE_HORZ", "MAXIMIZE_VERT", "FULLSCREEN", "RESIZE"})
        EXPECT_FALSE(alert.Allows(action)) << action;
    Screenshot("ringing");

    // Missed: it rests, slides down and ends hidden; nothing stays over the main window.
    ASSERT_EQ(WaitForPageEvents(2, 30s).size(), 2u) << Diagnostics();
    EXPECT_TRUE(WaitFor([&] { return !Window("Tallisk").has_value(); }, 30s))
        << Describe(Windows());
    Screenshot("missed");
}

TEST_P(DesktopWindows, MinimisedNotificationWindowIsBackForTheNextCall) {
    StartClient();
    Ring("13800138000");
    ASSERT_TRUE(WaitForWindow("Tallisk")) << Describe(Windows()) << Diagnostics();
    const XWindowFacts alert = *Window("Tallisk");
    if (!alert.Allows("MINIMIZE"))
        GTEST_SKIP() << "this window manager offers no minimise for the notification window";
    // The agent puts it away during the call: it goes, as if closed.
    ASSERT_EQ(X({"windowminimize", std::to_string(alert.id)}).status, 0);
    EXPECT_TRUE(WaitFor([&] { return !Window("Tallisk").has_value(); }, 10s))
        << Describe(Windows());
    ASSERT_TRUE(Box({"offhook"}));
    std::this_thread::sleep_for(1s);
    ASSERT_TRUE(Box({"onhook"}));
    ASSERT_TRUE(WaitForCallLogs(1, 30s)) << Diagnostics();

    // The next call shows it again, on screen and not minimised.
    Ring("13900139000");
    ASSERT_TRUE(WaitForWindow("Tallisk", 10s))
        << Describe(Windows()) << Describe({X11().Facts(alert.id)});
    EXPECT_FALSE(Window("Tallisk")->Has("HIDDEN")) << Describe(Windows());
    EXPECT_TRUE(WaitForBottomRightOfTheWorkArea("Tallisk")) << Describe(Windows());
    Screenshot("next-call");
}

TEST_P(DesktopWindows, MinimisedMainWindowComesBackMaximised) {
    StartClient();
    const auto maximised = [&] {
        const std::optional<XWindowFacts> w = Window("Quorvel");
        return w && w->Has("MAXIMIZED_VERT") && w->Has("MAXIMIZED_HORZ") && !w->Has("HIDDEN") &&
               w->frame.width == X11().WorkArea().width;
    };
    ASSERT_TRUE(WaitFor(maximised, 20s)) << Describe(Windows());
    const unsigned long id = Window("Quorvel")->id;
    ASSERT_EQ(X({"windowminimize", "--sync", std::to_string(id)}).status, 0);
    ASSERT_TRUE(WaitFor([&] { return X11().Facts(id).Has("HIDDEN"); }, 10s))
        << Describe({X11().Facts(id)});
    // A second start brings the running client forward, as the tray icon does.
    auto second = LaunchClient("second.out");
    EXPECT_EQ(second->Wait(20s), 0) << second->Output();
    EXPECT_TRUE(WaitFor(maximised, 10s)) << Describe({X11().Facts(id)});
    Screenshot("restored");
}

TEST_P(DesktopWindows, TaskbarListsOnlyTheMainWindowAndOnlyWithoutATray) {
    settings_["PopupCallout"] = "1";
    StartClient();
    // With a tray the program is reached through its icon; without one, through the main
    // window's entry alone.
    const auto expectEntries = [&](const char* when) {
        std::vector<std::string> listed;
        for (const XWindowFacts& w : Windows())
            if (w.OnTaskbar())
                listed.push_back(w.title);
        const std::vector<std::string> expected =
            desktop_->HasTray() ? std::vector<std::string>{}
                                : std::vector<std::string>{Window("Quorvel")->title};
        EXPECT_EQ(listed, expected) << when << "\n" << Describe(Windows());
    };
    Ring("13800138000");
    ASSERT_TRUE(WaitForWindow("Tallisk")) << Describe(Windows());
    expectEntries("ringing");
    ASSERT_TRUE(Box({"offhook"}));
    ASSERT_TRUE(Box({"onhook"}));
    ASSERT_TRUE(Box({"offhook"}));
    ASSERT_TRUE(ClickIn("Quorvel", 37, 62)) << Describe(Windows());
    ASSERT_TRUE(WaitForWindow("拨号盘")) << Describe(Windows());
    expectEntries("dial pad open");
    Screenshot("dial-pad");
}

TEST_P(DesktopWindows, PhoneSimulatorStaysInTheWorkAreaClearOfTheMainWindowsControls) {
    StartClient();
    ASSERT_TRUE(WaitForWindow("Quorvel")) << Describe(Windows());
    const XWindowFacts main = *Window("Quorvel");
    ChooseSystemMenuItem(7);  // 电话模拟器, after 拨号盘 and 未接来电列表
    ASSERT_TRUE(WaitForWindow("模拟")) << Describe(Windows());
    // The strip of controls at the top of the main window: menus, logo, number display.
    const XRect controls{main.client.x, main.client.y, main.client.width, 100};
    XWindowFacts simulator;
    EXPECT_TRUE(WaitFor(
        [&] {
            simulator = *Window("模拟");
            return X11().WorkArea().Contains(simulator.frame) &&
                   !simulator.frame.Overlaps(controls);
        },
        10s))
        << Describe(Windows());
    Screenshot("simulator");
}

TEST_P(DesktopWindows, NewVersionWindowSitsInTheWorkArea) {
    StartClient();
    ASSERT_TRUE(WaitForWindow("Quorvel")) << Describe(Windows());
    service_->Admin("POST", "/admin/settings",
                    R"({"OfferedVersions":"[{\"Ver\":\"99.0.0.0\",\"Path\":\"quorvel.deb\"}]"})");
    ChooseSystemMenuItem(5);  // 检查新版本
    ASSERT_TRUE(WaitForWindow("版本升级提示")) << Describe(Windows()) << Diagnostics();
    // Frame and all at the bottom right of the work area, not over the panel's tray and clock.
    EXPECT_TRUE(WaitForBottomRightOfTheWorkArea("版本升级提示")) << Describe(Windows());
    Screenshot("new-version");
}

TEST_P(DesktopWindows, EveryWindowOfTheSystemMenuFitsASmallScreen) {
    StartClient();
    ASSERT_TRUE(WaitForWindow("Quorvel")) << Describe(Windows());
    ASSERT_EQ(X11().ScreenSize().width, 1366);
    ExpectEachMenuWindowInTheWorkArea();
}

INSTANTIATE_ON_EACH_DESKTOP(DesktopWindows);

// A high-density screen: 3200 x 2000 at scale factor 2, openbox with its panel.
class HighDensityScreen : public DesktopClientTest {
  protected:
    HighDensityScreen() : DesktopClientTest({.screen = "3200x2000x24"}) {
        env_["QT_SCALE_FACTOR"] = "2";
    }
};

TEST_F(HighDensityScreen, EveryWindowFitsTheWorkArea) {
    StartClient();
    Ring("13800138000");
    ASSERT_TRUE(WaitForWindow("Tallisk")) << Describe(Windows());
    const XRect area = X11().WorkArea();
    EXPECT_TRUE(WaitFor(
        [&] {
            for (const XWindowFacts& w : Windows())
                if (!area.Contains(w.frame))
                    return false;
            return Window("Quorvel").has_value();
        },
        10s))
        << Describe(Windows());
    Screenshot("ringing");
    ExpectEachMenuWindowInTheWorkArea();
}

}  // namespace
}  // namespace e2e
