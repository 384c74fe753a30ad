// The end-to-end tests' fixture: one whole system per test on a desktop (openbox
// with its panel and tray unless told), screenshots in the test's own folder.
// OnEachDesktop runs a test on openbox with tint2 and on mutter.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <thread>

#include "DesktopSystem.h"

namespace e2e {

class DesktopClientTest : public ::testing::Test, public DesktopSystem {
  protected:
    explicit DesktopClientTest(const DesktopSetup& setup = {})
        : DesktopSystem(std::string(E2E_SCREENSHOTS) + "/" +
                            ::testing::UnitTest::GetInstance()->current_test_info()->name(),
                        setup) {}

    void StartClient(const std::vector<std::string>& arguments = {}) {
        const std::string error = DesktopSystem::StartClient(arguments);
        ASSERT_TRUE(error.empty()) << error;
    }
    void Ring(const std::string& number) { ASSERT_TRUE(DesktopSystem::Ring(number)); }
    // The service answers call logs and recordings with 500 until its faults are cleared.
    void RefuseUploads() {
        service_->Admin("POST", "/admin/faults",
                        R"({"path":"/api.aspx","match":"M=1002","mode":"status","status":500})");
        service_->Admin("POST", "/admin/faults",
                        R"({"path":"/UploadFiles/demo.asp","mode":"status","status":500})");
    }
    // A call answered at the box, a second's talk, and the hang-up.
    void AnsweredCall(const std::string& number) {
        Ring(number);
        ASSERT_TRUE(Box({"offhook"}));
        std::this_thread::sleep_for(std::chrono::seconds(1));
        ASSERT_TRUE(Box({"onhook"}));
    }
    // An answered call whose call log the client tried to send.
    void AnsweredCallNotDelivered() {
        AnsweredCall("13800138000");
        ASSERT_TRUE(WaitFor([&] { return !service_->TargetsContaining("M=1002").empty(); },
                            std::chrono::seconds(30)))
            << Diagnostics();
    }
    void Screenshot(const std::string& name) {
        EXPECT_TRUE(DesktopSystem::Screenshot(name)) << "no screenshot " << name;
    }
    // The window's frame in the work area's bottom right corner.
    bool WaitForBottomRightOfTheWorkArea(const std::string& title) {
        const XRect area = X11().WorkArea();
        return WaitFor(
            [&] {
                const std::optional<XWindowFacts> w = Window(title);
                return w && w->frame.right() == area.right() && w->frame.bottom() == area.bottom();
            },
            std::chrono::seconds(10));
    }
    // 系统 > the item at `position` (1 is the first): the menu button at the main window's top
    // right, then the keyboard.
    void ChooseSystemMenuItem(int position) {
        const auto visible = [&] {
            return X({"search", "--onlyvisible", "--pid", std::to_string(client_->pid())}).output;
        };
        const std::string before = visible();
        ASSERT_TRUE(ClickIn("Quorvel", Window("Quorvel")->client.width - 29, 11));
        ASSERT_TRUE(WaitFor([&] { return visible() != before; }, std::chrono::seconds(10)))
            << "no menu";
        std::vector<std::string> keys{"key"};
        keys.insert(keys.end(), static_cast<std::size_t>(position), "Down");
        keys.push_back("Return");
        ASSERT_EQ(X(keys).status, 0);
    }
    // The window titled exactly `title`; message boxes carry the program's name alone.
    std::optional<XWindowFacts> WindowTitled(const std::string& title) const {
        for (const XWindowFacts& w : Windows())
            if (w.title == title)
                return w;
        return std::nullopt;
    }
    // Every window of the system menu opened in turn, each inside the work area with its frame,
    // and a screenshot of each; modal ones are closed with Escape, the others stay open.
    void ExpectEachMenuWindowInTheWorkArea() {
        using std::chrono::seconds;
        const XRect area = X11().WorkArea();
        struct MenuWindow {
            int item;
            const char* title;
            const char* shot;
            bool modal;
        } windows[] = {
            {3, "vez设置", "settings", true},   {6, "关于", "about", true},
            {5, "Quorvel", "up-to-date", true},  // 检查新版本 with nothing newer: a box says so
            {1, "拨号盘", "dial-pad", false},   {7, "模拟", "simulator", false},
        };
        for (const MenuWindow& m : windows) {
            SCOPED_TRACE(m.title);
            ChooseSystemMenuItem(m.item);
            std::optional<XWindowFacts> w;
            EXPECT_TRUE(WaitFor(
                [&] {
                    w = WindowTitled(m.title);
                    return w && area.Contains(w->frame);
                },
                seconds(20)))
                << Describe(Windows()) << Diagnostics();
            if (!w)
                continue;
            Screenshot(m.shot);
            if (!m.modal)
                continue;
            // Without a window manager nothing activates windows: the keyboard goes to it alone.
            ASSERT_EQ(X({X11().WindowManagerRunning() ? "windowactivate" : "windowfocus", "--sync",
                         std::to_string(w->id)})
                          .status,
                      0);
            ASSERT_EQ(X({"key", "Escape"}).status, 0);
            EXPECT_TRUE(WaitFor([&] { return !WindowTitled(m.title).has_value(); }, seconds(10)))
                << Describe(Windows());
        }
    }
};

class OnEachDesktop : public ::testing::WithParamInterface<Desktop>, public DesktopClientTest {
  protected:
    OnEachDesktop() : DesktopClientTest({.desktop = GetParam()}) {}
};

inline std::string DesktopParamName(const ::testing::TestParamInfo<Desktop>& info) {
    return DesktopName(info.param);
}

#define INSTANTIATE_ON_EACH_DESKTOP(Suite)                                                  \
    INSTANTIATE_TEST_SUITE_P(Desktops, Suite,                                               \
                             ::testing::Values(Desktop::OpenboxWithPanel, Desktop::Mutter), \
                             DesktopParamName)

}  // namespace e2e
