// The whole system on one machine: a private X display with a desktop, the demo service
// program, and the desktop client with the virtual box in its program folder
// and a fresh data folder prepared as after a first run ("记住密码" and
// "自动登录" ticked). Used by the end-to-end tests and the figures program.
#pragma once

#include <chrono>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "DemoServiceProcess.h"
#include "EwmhFacts.h"
#include "SpawnedProcess.h"
#include "WindowManager.h"
#include "XvfbDisplay.h"
#include "tests/support/TempDir.h"

namespace e2e {

// The desktop a test runs on.
struct DesktopSetup {
    Desktop desktop = Desktop::OpenboxWithPanel;
    std::string screen = "1366x768x24";  // Xvfb's WxHxDepth
    PanelEdge panel = PanelEdge::Bottom;
    int screens = 1;  // X screens of that size; programs start on the first
};

class DesktopSystem {
  public:
    // Starts the display with its desktop and the service; screenshots go to `screenshotFolder`.
    explicit DesktopSystem(const std::string& screenshotFolder, const DesktopSetup& setup = {});
    ~DesktopSystem();
    DesktopSystem(const DesktopSystem&) = delete;
    DesktopSystem& operator=(const DesktopSystem&) = delete;

    // Extra BizAgent settings for the client's RodiZerad.ini, before StartClient.
    std::map<std::string, std::string> settings_;

    // The client's RodiZerad.ini as after a first run, with settings_; kept when it exists.
    void WriteSettings();
    // Starts quorvel (with `arguments`) and waits until it has signed in and its first pop-up
    // page is ready; empty, or what went wrong.
    std::string StartClient(const std::vector<std::string>& arguments = {});
    std::unique_ptr<SpawnedProcess> LaunchClient(const std::string& outputName,
                                                 const std::vector<std::string>& arguments = {});
    // One command to the virtual box; true when uboxctl accepted it.
    bool Box(const std::vector<std::string>& command);
    // A ring with a caller number, as the exchange sends it; false when the box refused.
    bool Ring(const std::string& number);
    // xdotool on the test's display.
    ProgramResult X(const std::vector<std::string>& arguments);
    // A screenshot of the display into the screenshot folder; false when none was saved.
    bool Screenshot(const std::string& name);

    // Page events the page reported, "code handle params", once at least `count` arrived.
    std::vector<std::string> WaitForPageEvents(
        std::size_t count, std::chrono::seconds limit = std::chrono::seconds(30));
    bool WaitForCallLogs(std::size_t count, std::chrono::seconds limit = std::chrono::seconds(30));
    std::string ClientLog() const;    // every log file of the data folder
    std::string Diagnostics() const;  // the client's output and log, for failure messages

    testsupport::TempDir tmp_;
    std::string program_, data_, runtime_, shots_;
    // The window manager's view of the display.
    EwmhFacts X11() const { return EwmhFacts(display_->name()); }
    // The client's windows on screen, bottom first.
    std::vector<XWindowFacts> Windows() const;
    // The client's window on screen whose title starts with `title`.
    std::optional<XWindowFacts> Window(const std::string& title) const;
    bool WaitForWindow(const std::string& title,
                       std::chrono::seconds limit = std::chrono::seconds(20)) const;
    // A click at (x, y) inside that window's client area, wherever the manager put it.
    bool ClickIn(const std::string& title, int x, int y);

    std::unique_ptr<XvfbDisplay> display_;
    std::unique_ptr<WindowManager> desktop_;
    std::unique_ptr<DemoServiceProcess> service_;
    std::unique_ptr<SpawnedProcess> client_;
    std::map<std::string, std::string> env_;
};

}  // namespace e2e
