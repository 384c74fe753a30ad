// Times the quorvel program: process start to the login window shown, and with
// --sign-in, process start to the main window shown after an automatic sign-in
// against the demo service on loopback. Each run has a fresh data folder.
//
//   quorvel-startup-timing [--runs N] [--sign-in] [--platform offscreen|xcb]
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/TempDir.h"
#include "tools/demo-service/src/DemoService.h"
#include "tools/quorvel-cli/tests/ChildProcess.h"

namespace {

using Clock = std::chrono::steady_clock;

// The values are taken by copy, so sorting leaves the caller's list untouched.
void Report(const char* what, std::vector<double> ms) {
    if (ms.empty()) {
        std::printf("%s: no successful run\n", what);
        return;
    }
    std::sort(ms.begin(), ms.end());
    // The median is the element at size/2 after sorting: for 4 runs that is the third value, and
    // for 5 it is the third as well.
    std::printf("%s: median %.1f ms, min %.1f ms, max %.1f ms (%zu runs)\n", what,
                ms[ms.size() / 2], ms.front(), ms.back(), ms.size());
}

}  // namespace

int main(int argc, char** argv) {
    int runs = 10;
    bool signIn = false;
    std::string platform = "offscreen";
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--runs" && i + 1 < argc)
            runs = std::max(1, std::atoi(argv[++i]));
        else if (a == "--sign-in")
            signIn = true;
        else if (a == "--platform" && i + 1 < argc)
            platform = argv[++i];
    }
    const char* dir = std::getenv("QUORVEL_PROGRAM_DIR");
    // Without QUORVEL_PROGRAM_DIR, the client is looked for relative to this tool: for /a/b/tool,
    // two parents up is /a, so the path becomes /a/bin/quorvel.
    const std::string program =
        (dir && *dir
             ? std::string(dir)
             : std::filesystem::canonical("/proc/self/exe").parent_path().parent_path().string() +
                   "/bin") +
        "/quorvel";

    demo::DemoServiceOptions options;
    // The ini below takes its addresses from service.baseUrl(), not from this port value.
    options.port = 0;
    options.dbPath = ":memory:";
    demo::DemoService service(options);
    std::string error;
    if (!service.start(error)) {
        std::fprintf(stderr, "demo service: %s\n", error.c_str());
        return 1;
    }
    std::vector<double> login, main;
    for (int run = 0; run < runs; ++run) {
        // Fresh home and runtime folders for each run give every client its own data folder and
        // single-instance marker, so runs never meet as a second start.
        testsupport::TempDir home, runtime;
        const std::string data = home.path() + "/Documents/Quorvel/";
        std::filesystem::create_directories(data);
        // The ini lines end in CRLF. The version and probe addresses point at the demo service,
        // and EnableLog turns logging on.
        std::string ini = "[BizAgent]\r\nurlVerInfo=" + service.baseUrl() +
                          "/verinfo/QuorvelVerInfo/\r\nNetProbeUrl=" + service.baseUrl() +
                          "/probe\r\nEnableLog=1\r\n";
        if (signIn) {
            // With these fields the client signs in by itself, and that sign-in produces the
            // second progress line.
            ini += "Company=demo\r\nUser=agent1\r\nLogPSW=1\r\nPSW=1234\r\nAutoLogin=1\r\n";
        }
        testsupport::WriteFile(data + "RodiZerad.ini", ini);
        // The clock starts before the child is spawned, so the spawn time is counted.
        const auto t0 = Clock::now();
        // QUORVEL_REPORT_SHOWN=1 makes the client print one line when the login window is shown
        // and another when the main window takes over, without leaving.
        ChildProcess client({program}, {{"HOME", home.path()},
                                        {"XDG_RUNTIME_DIR", runtime.path()},
                                        {"XDG_CONFIG_HOME", home.path() + "/.config"},
                                        {"QT_QPA_PLATFORM", platform},
                                        {"QUORVEL_REPORT_SHOWN", "1"},
                                        {"PENDREL_NO_MESSAGE_BOX", "1"},
                                        {"CAUBOX_CONTROL", runtime.path() + "/caubox.sock"}});
        // A run whose line does not arrive within 20 seconds is left out of that list rather than
        // failing the tool.
        if (client.WaitForLines(1, std::chrono::seconds(20)))
            login.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
        // The count is cumulative: two lines means the main-window line has arrived.
        if (signIn && client.WaitForLines(2, std::chrono::seconds(20)))
            main.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
        // SIGTERM runs the client's exit sequence, and the wait lets it finish before the run's
        // temporary folders go away at the end of the loop body.
        client.Signal(SIGTERM);
        client.Wait(std::chrono::seconds(20));
    }
    Report("process start to login window shown", login);
    if (signIn)
        Report("process start to main window shown after automatic sign-in", main);
    // Once the service has started the result is 0; failed runs show only in the reports.
    return 0;
}
