/*
 * Starts and stops the desktop processes that tests run on a private X display. For Mutter it
 * first starts a private dbus-daemon session bus, then the window manager; for openbox it also
 * starts a tint2 panel that reads a rewritten copy of the packaged configuration. Each start waits
 * until the display shows its effect through EwmhFacts (a window manager present, or a work area
 * shrunk by the panel) and throws with the process output otherwise. The destructor stops panel,
 * manager and bus in that order. Restart stops and starts only the manager, and Bare starts
 * nothing at all.
 */
#include "WindowManager.h"

#include <signal.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "EwmhFacts.h"

using namespace std::chrono_literals;

namespace e2e {

// Falls back to "?" for a value outside the three enumerators, which a switch over an enum class
// does not rule out.
const char* DesktopName(Desktop desktop) {
    switch (desktop) {
        case Desktop::Bare:
            return "Bare";
        case Desktop::OpenboxWithPanel:
            return "Openbox";
        case Desktop::Mutter:
            return "Mutter";
    }
    return "?";
}

namespace {

// Checks that the calling process may execute the program, so a missing package fails with its
// name instead of a failed spawn later.
void Require(const char* program, const char* package) {
    if (access(program, X_OK) != 0)
        throw std::runtime_error(std::string(program) + " is missing: install the Debian package " +
                                 package);
}

// A null pointer is a no-op, so the destructor can stop processes that were never started (Bare,
// or no panel). If Wait gives a negative result within 5 seconds, SIGKILL follows. The reset
// leaves the pointer null, so a second call does nothing.
void Stop(std::unique_ptr<SpawnedProcess>& process) {
    if (!process)
        return;
    process->Signal(SIGTERM);
    if (process->Wait(5s) < 0)
        process->Signal(SIGKILL);
    process.reset();
}

// The packaged tint2 configuration with the panel moved to `edge`.
void WriteTint2Config(const std::string& configHome, PanelEdge edge) {
    std::ifstream in("/etc/xdg/tint2/tint2rc");
    if (!in)
        throw std::runtime_error(
            "/etc/xdg/tint2/tint2rc is missing: install the Debian package tint2");
    std::filesystem::create_directories(configHome + "/tint2");
    std::ofstream out(configHome + "/tint2/tint2rc");
    for (std::string line; std::getline(in, line);) {
        // rfind with position 0 is a starts-with test: only lines beginning with panel_position
        // are replaced, and Bottom is the fallback of the chain.
        if (line.rfind("panel_position", 0) == 0) {
            line = edge == PanelEdge::Top    ? "panel_position = top center horizontal"
                   : edge == PanelEdge::Left ? "panel_position = center left vertical"
                                             : "panel_position = bottom center horizontal";
        } else if (line.rfind("panel_size", 0) == 0 && edge == PanelEdge::Left) {
            line = "panel_size = 100% 120";  // wide enough for the clock
        }
        // Every other line of the packaged file is copied unchanged, so the panel keeps its
        // taskbar, tray and clock.
        out << line << "\n";
    }
}

}  // namespace

WindowManager::WindowManager(Desktop desktop, const std::string& display, const std::string& folder,
                             PanelEdge panel)
    : desktop_(desktop), display_(display), folder_(folder) {
    // Bare returns before anything is created, so bus_, manager_ and panel_ all stay null.
    if (desktop_ == Desktop::Bare)
        return;
    // The runtime folder is owner-only (replace drops any other bits), and the manager gets it as
    // XDG_RUNTIME_DIR.
    std::filesystem::create_directories(folder_ + "/runtime");
    std::filesystem::permissions(folder_ + "/runtime", std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::replace);
    if (desktop_ == Desktop::Mutter) {
        // mutter wants a session bus; a private one, ended with the desktop.
        Require("/usr/bin/dbus-daemon", "dbus");
        const std::string socket = folder_ + "/runtime/bus";
        bus_ = std::make_unique<SpawnedProcess>(
            std::vector<std::string>{"/usr/bin/dbus-daemon", "--session", "--nofork", "--nopidfile",
                                     "--address=unix:path=" + socket},
            std::map<std::string, std::string>{}, folder_ + "/dbus.log");
        // The socket file appearing is taken as the sign that the bus accepts connections; after
        // 10 seconds without it, the constructor throws with the daemon's output.
        if (!WaitFor([&] { return std::filesystem::exists(socket); }, 10s))
            throw std::runtime_error("dbus-daemon did not start: " + bus_->Output());
    }
    // The manager starts after the bus, because StartManager hands Mutter this socket's address.
    StartManager();
    if (desktop_ == Desktop::OpenboxWithPanel) {
        Require("/usr/bin/tint2", "tint2");
        WriteTint2Config(folder_ + "/config", panel);
        panel_ = std::make_unique<SpawnedProcess>(
            std::vector<std::string>{"/usr/bin/tint2"},
            std::map<std::string, std::string>{
                {"DISPLAY", display_}, {"HOME", folder_}, {"XDG_CONFIG_HOME", folder_ + "/config"}},
            folder_ + "/tint2.log");
        // The panel reserves its strip once it is up.
        const EwmhFacts x(display_);
        if (!WaitFor(
                [&] {
                    const XRect area = x.WorkArea(), screen = x.ScreenSize();
                    // A zero height means no work area is known yet; after that, the area must be
                    // smaller than the screen in either direction, which covers a panel on any
                    // edge.
                    return area.height > 0 &&
                           (area.height < screen.height || area.width < screen.width);
                },
                15s))
            throw std::runtime_error("tint2 did not reserve its panel: " + panel_->Output());
    }
}

WindowManager::~WindowManager() {
    // The panel stops while the manager still runs, and the bus stops last because Mutter was
    // given its address.
    Stop(panel_);
    StopManager();
    Stop(bus_);
}

void WindowManager::StartManager() {
    std::vector<std::string> argv;
    std::map<std::string, std::string> env{{"DISPLAY", display_},
                                           {"HOME", folder_},
                                           {"XDG_CONFIG_HOME", folder_ + "/config"},
                                           {"XDG_RUNTIME_DIR", folder_ + "/runtime"}};
    // The else branch serves Mutter only, since both the constructor and Restart return early for
    // Bare.
    if (desktop_ == Desktop::OpenboxWithPanel) {
        Require("/usr/bin/openbox", "openbox");
        argv = {"/usr/bin/openbox", "--sm-disable"};
    } else {
        Require("/usr/bin/mutter", "mutter");
        argv = {"/usr/bin/mutter", "--x11", "--replace", "--sm-disable"};
        env["DBUS_SESSION_BUS_ADDRESS"] = "unix:path=" + folder_ + "/runtime/bus";
    }
    // ++starts_ gives wm1.log for the first run and wm2.log after a Restart, so each run keeps its
    // own output.
    const std::string log = folder_ + "/wm" + std::to_string(++starts_) + ".log";
    manager_ = std::make_unique<SpawnedProcess>(argv, env, log);
    const EwmhFacts x(display_);
    // The wait also ends early if the manager exits; the second Running check tells an exit apart
    // from success.
    if (!WaitFor([&] { return x.WindowManagerRunning() || !manager_->Running(); }, 20s) ||
        !manager_->Running())
        throw std::runtime_error(std::string(DesktopName(desktop_)) +
                                 " did not start: " + manager_->Output());
}

void WindowManager::StopManager() {
    Stop(manager_);
    const EwmhFacts x(display_);
    // Waits up to 5 seconds for the display to drop the old manager, so the next StartManager does
    // not take the stale one as its own; the result is ignored.
    WaitFor([&] { return !x.WindowManagerRunning(); }, 5s);
}

void WindowManager::Restart() {
    if (desktop_ == Desktop::Bare)
        return;
    StopManager();
    StartManager();
}

}  // namespace e2e
