#include "WindowManager.h"

#include <signal.h>
#include <unistd.h>

#include <filesystem>
#include <stdexcept>

#include "EwmhFacts.h"

using namespace std::chrono_literals;

namespace e2e {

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

void Require(const char* program, const char* package) {
    if (access(program, X_OK) != 0)
        throw std::runtime_error(std::string(program) + " is missing: install the Debian package " +
                                 package);
}

void Stop(std::unique_ptr<SpawnedProcess>& process) {
    if (!process)
        return;
    process->Signal(SIGTERM);
    if (process->Wait(5s) < 0)
        process->Signal(SIGKILL);
    process.reset();
}

}  // namespace

WindowManager::WindowManager(Desktop desktop, const std::string& display, const std::string& folder)
    : desktop_(desktop), display_(display), folder_(folder) {
    if (desktop_ == Desktop::Bare)
        return;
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
        if (!WaitFor([&] { return std::filesystem::exists(socket); }, 10s))
            throw std::runtime_error("dbus-daemon did not start: " + bus_->Output());
    }
    StartManager();
    if (desktop_ == Desktop::OpenboxWithPanel) {
        Require("/usr/bin/tint2", "tint2");
        panel_ = std::make_unique<SpawnedProcess>(
            std::vector<std::string>{"/usr/bin/tint2"},
            std::map<std::string, std::string>{
                {"DISPLAY", display_}, {"HOME", folder_}, {"XDG_CONFIG_HOME", folder_ + "/config"}},
            folder_ + "/tint2.log");
        // The panel reserves its strip once it is up.
        const EwmhFacts x(display_);
        if (!WaitFor(
                [&] {
                    return x.WorkArea().height > 0 && x.WorkArea().height < x.ScreenSize().height;
                },
                15s))
            throw std::runtime_error("tint2 did not reserve its panel: " + panel_->Output());
    }
}

WindowManager::~WindowManager() {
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
    if (desktop_ == Desktop::OpenboxWithPanel) {
        Require("/usr/bin/openbox", "openbox");
        argv = {"/usr/bin/openbox", "--sm-disable"};
    } else {
        Require("/usr/bin/mutter", "mutter");
        argv = {"/usr/bin/mutter", "--x11", "--replace", "--sm-disable"};
        env["DBUS_SESSION_BUS_ADDRESS"] = "unix:path=" + folder_ + "/runtime/bus";
    }
    const std::string log = folder_ + "/wm" + std::to_string(++starts_) + ".log";
    manager_ = std::make_unique<SpawnedProcess>(argv, env, log);
    const EwmhFacts x(display_);
    if (!WaitFor([&] { return x.WindowManagerRunning() || !manager_->Running(); }, 20s) ||
        !manager_->Running())
        throw std::runtime_error(std::string(DesktopName(desktop_)) +
                                 " did not start: " + manager_->Output());
}

void WindowManager::StopManager() {
    Stop(manager_);
    const EwmhFacts x(display_);
    WaitFor([&] { return !x.WindowManagerRunning(); }, 5s);
}

void WindowManager::Restart() {
    if (desktop_ == Desktop::Bare)
        return;
    StopManager();
    StartManager();
}

}  // namespace e2e
