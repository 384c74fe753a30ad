/*
 * Starts a private dbus-daemon session bus on a socket in the given folder and supplies the
 * environment that puts Qt programs and the Python probe on it. Windows reruns the probe's "tree"
 * command, parsing its line output into AccessibleWindow records, until the wanted window appears
 * or time runs out. ListenForAlerts spawns the probe's "alerts" command as a background process.
 * The destructor terminates the daemon.
 */
#include "AtSpiBus.h"

#include <signal.h>

#include <cstdio>
#include <filesystem>
#include <sstream>
#include <stdexcept>

using namespace std::chrono_literals;

namespace e2e {

AtSpiBus::AtSpiBus(const std::string& folder, const std::string& display)
    : address_("unix:path=" + folder + "/session-bus"), display_(display) {
    // DBUS_SESSION_BUS_ADDRESS is emptied in the daemon's own environment; its output goes to
    // session-bus.log in the folder.
    daemon_ = std::make_unique<SpawnedProcess>(
        std::vector<std::string>{"/usr/bin/dbus-daemon", "--session", "--nofork", "--nopidfile",
                                 "--address=" + address_},
        std::map<std::string, std::string>{{"DISPLAY", display}, {"DBUS_SESSION_BUS_ADDRESS", ""}},
        folder + "/session-bus.log");
    // Waits up to 10 s for the socket file to appear and otherwise throws with the daemon's
    // output, so a constructed object always had a bus socket.
    if (!WaitFor([&] { return std::filesystem::exists(folder + "/session-bus"); }, 10s))
        throw std::runtime_error("no session bus (package dbus): " + daemon_->Output());
}

AtSpiBus::~AtSpiBus() {
    // The accessibility bus ends with the session bus it was started from.
    if (daemon_ && daemon_->Running()) {
        // SIGTERM, then up to 5 s for the daemon to exit.
        daemon_->Signal(SIGTERM);
        daemon_->Wait(5s);
    }
}

std::map<std::string, std::string> AtSpiBus::Environment() const {
    return {{"DBUS_SESSION_BUS_ADDRESS", address_}, {"QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1"}};
}

std::vector<AccessibleWindow> AtSpiBus::Windows(const std::string& application,
                                                const std::string& title) {
    std::map<std::string, std::string> env = Environment();
    // Environment() leaves out DISPLAY, so it is added here for the probe.
    env["DISPLAY"] = display_;
    std::vector<AccessibleWindow> windows;
    // The result of WaitFor is ignored: after 30 s the windows from the last attempt are returned,
    // possibly empty or without `title`.
    WaitFor(
        [&] {
            const ProgramResult r =
                RunToEnd({"/usr/bin/python3", E2E_ATSPI_PROBE, "tree", application}, env, 30s);
            // Kept even from a failed attempt, so LastTree shows what the probe last said.
            lastTree_ = r.output;
            // Cleared on each attempt so windows from earlier attempts do not pile up.
            windows.clear();
            std::istringstream lines(r.output);
            std::string line;
            while (std::getline(lines, line)) {
                std::istringstream in(line);
                std::string kind;
                in >> kind;
                if (kind == "window") {
                    AccessibleWindow w;
                    in >> w.role;
                    // The name lies between the first and last quote, so quotes inside it survive:
                    // `window frame "A "B"" operable=1 named=1` gives name `A "B"`, and sscanf
                    // then reads 1 and 1 from after the last quote.
                    const std::size_t open = line.find('"'), close = line.rfind('"');
                    w.name = line.substr(open + 1, close - open - 1);
                    std::sscanf(line.c_str() + close + 1, " operable=%d named=%d", &w.operable,
                                &w.named);
                    windows.push_back(w);
                } else if (kind == "control" && !windows.empty()) {
                    // A control belongs to the most recent window line; control lines before any
                    // window are dropped.
                    windows.back().controls.push_back(line.substr(kind.size() + 1));
                } else if (kind == "unnamed" && !windows.empty()) {
                    std::string window, rest;
                    in >> window;
                    std::getline(in, rest);
                    // The token after "unnamed" is skipped, and the rest is kept with its leading
                    // spaces removed.
                    windows.back().unnamed.push_back(rest.substr(rest.find_first_not_of(' ')));
                }
            }
            // A nonzero probe status fails the attempt even when lines were parsed.
            if (r.status != 0)
                return false;
            if (title.empty())
                return !windows.empty();
            for (const AccessibleWindow& w : windows)
                if (w.name == title)
                    return true;
            return false;
        },
        30s);
    return windows;
}

std::unique_ptr<SpawnedProcess> AtSpiBus::ListenForAlerts(const std::string& application,
                                                          int seconds,
                                                          const std::string& outputFile) {
    std::map<std::string, std::string> env = Environment();
    env["DISPLAY"] = display_;
    // Unbuffered Python writes the "listening" line to the output file at once, so the wait below
    // can see it.
    env["PYTHONUNBUFFERED"] = "1";
    auto listener = std::make_unique<SpawnedProcess>(
        std::vector<std::string>{"/usr/bin/python3", E2E_ATSPI_PROBE, "alerts", application,
                                 std::to_string(seconds)},
        env, outputFile);
    // Waits up to 20 s for "listening"; the listener is returned whether or not it appeared.
    WaitFor([&] { return listener->Output().find("listening") != std::string::npos; }, 20s);
    return listener;
}

}  // namespace e2e
