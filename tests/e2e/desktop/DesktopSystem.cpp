/*
 * Builds the whole system inside one temporary folder and drives it for the tests. The constructor
 * creates the program, data and runtime folders, copies the libraries and dial rules, starts Xvfb,
 * the window manager and the demo service, and fixes the environment that every later client
 * launch inherits. StartClient writes the ini, launches quorvel and polls the service's request
 * list until the client has signed in. Box, Ring, X and Screenshot run helper programs to
 * completion. The WaitFor helpers poll the service until a count is reached, and Diagnostics
 * gathers output, logs and requests for failure messages.
 */
#include "DesktopSystem.h"

#include <signal.h>

#include <filesystem>
#include <fstream>
#include <thread>

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace e2e {

DesktopSystem::DesktopSystem(const std::string& screenshotFolder, const DesktopSetup& setup) {
    program_ = tmp_.file("program");
    data_ = tmp_.file("documents/Quorvel/");
    runtime_ = tmp_.file("runtime");
    shots_ = screenshotFolder;
    for (const std::string& dir :
         {program_, data_, runtime_, tmp_.file("config"), tmp_.file("service"), shots_})
        fs::create_directories(dir);
    // Replace sets exactly read, write and execute for the owner and nothing for anyone else, the
    // mode expected of the folder given as XDG_RUNTIME_DIR.
    fs::permissions(runtime_, fs::perms::owner_all, fs::perm_options::replace);
    // Each file lands under its own name in program_, the folder QUORVEL_PROGRAM_DIR names below.
    for (const char* file : {E2E_PENDREL_LIBRARY, E2E_CAUBOX_LIBRARY, E2E_DIAL_RULES})
        fs::copy_file(file, fs::path(program_) / fs::path(file).filename());
    // With XDG_CONFIG_HOME set below, this file moves the documents folder, and with it data_,
    // into the temporary folder.
    std::ofstream(tmp_.file("config/user-dirs.dirs"))
        << "XDG_DOCUMENTS_DIR=\"" << tmp_.file("documents") << "\"\n";

    display_ = std::make_unique<XvfbDisplay>(tmp_.file("xvfb.log"), setup.screen, setup.screens);
    desktop_ = std::make_unique<WindowManager>(setup.desktop, display_->name(),
                                               tmp_.file("desktop"), setup.panel);
    service_ = std::make_unique<DemoServiceProcess>(E2E_DEMO_SERVICE, tmp_.file("service"),
                                                    tmp_.file("service.log"));
    service_->Start();
    // This is set once, before any client starts, so every client in the test sees it.
    service_->Admin("POST", "/admin/settings", R"({"PopupAutopilot":"1"})");

    // DISPLAY points the client at Xvfb. The emptied Wayland, platform and D-Bus variables keep it
    // off the host's session. Tests may add entries, such as proxies, before launching, because
    // LaunchClient reads env_ at each call.
    env_ = {{"HOME", tmp_.path()},
            {"XDG_CONFIG_HOME", tmp_.file("config")},
            {"XDG_RUNTIME_DIR", runtime_},
            {"QUORVEL_PROGRAM_DIR", program_},
            {"CAUBOX_CONTROL", tmp_.file("box.sock")},
            {"PENDREL_NO_MESSAGE_BOX", "1"},
            {"DISPLAY", display_->name()},
            {"WAYLAND_DISPLAY", ""},
            {"QT_QPA_PLATFORM", ""},
            {"DBUS_SESSION_BUS_ADDRESS", ""}};
}

// The client gets SIGTERM and up to 20 s to end. The parts are then released in reverse order of
// creation, so the display goes last.
DesktopSystem::~DesktopSystem() {
    if (client_ && client_->Running()) {
        client_->Signal(SIGTERM);
        client_->Wait(20s);
    }
    client_.reset();
    service_.reset();
    desktop_.reset();
    display_.reset();
}

// Each launch gets its own output file under tmp_, named by outputName.
std::unique_ptr<SpawnedProcess> DesktopSystem::LaunchClient(
    const std::string& outputName, const std::vector<std::string>& arguments) {
    std::vector<std::string> argv = {E2E_QUORVEL};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    return std::make_unique<SpawnedProcess>(argv, env_, tmp_.file(outputName));
}

// The file is only written when it is absent, so a later StartClient keeps its content, including
// any edits a test made. Changes to settings_ after the first write are not applied. Lines end in
// CRLF.
void DesktopSystem::WriteSettings() {
    const std::string ini = data_ + "RodiZerad.ini";
    if (!fs::exists(ini)) {
        std::ofstream out(ini);
        const std::string base = service_->BaseUrl();
        out << "[BizAgent]\r\n"
            << "urlVerInfo=" << base << "/verinfo/QuorvelVerInfo/\r\n"
            << "NetProbeUrl=" << base << "/probe\r\n"
            << "Company=demo\r\nUser=agent1\r\nLogPSW=1\r\nPSW=1234\r\nAutoLogin=1\r\n";
        for (const auto& [key, value] : settings_)
            out << key << "=" << value << "\r\n";
    }
}

std::string DesktopSystem::StartClient(const std::vector<std::string>& arguments) {
    WriteSettings();
    // Page loads are counted before the launch, so after a restart only a new load of the pop-up
    // page counts as signed in, not the old entries.
    const std::size_t popupsBefore = service_->TargetsContaining("/Modules/CallPopup.aspx").size();
    client_ = LaunchClient("quorvel.out", arguments);
    // Signed in: the first pop-up page was loaded and asked for its options.
    const bool signedIn = WaitFor(
        [&] {
            // The poll also stops once the client has exited, so a client that dies does not hold
            // the test for the full 60 s.
            return !client_->Running() ||
                   (service_->TargetsContaining("/Modules/CallPopup.aspx").size() > popupsBefore &&
                    !service_->TargetsContaining("/Modules/PopupOptions.json").empty());
        },
        60s);
    if (!signedIn || !client_->Running())
        return "the client did not sign in\n" + Diagnostics();
    // The box is up once the signed-in agent opened the device.
    if (!WaitFor([&] { return Box({"status"}); }, 20s))
        return "the virtual box did not come up\n" + Diagnostics();
    std::this_thread::sleep_for(1s);  // the page's ActID 3 reaches the client
    return {};
}

bool DesktopSystem::Box(const std::vector<std::string>& command) {
    std::vector<std::string> argv = {E2E_UBOXCTL, "-s", tmp_.file("box.sock")};
    argv.insert(argv.end(), command.begin(), command.end());
    return RunToEnd(argv, {}).status == 0;
}

bool DesktopSystem::Ring(const std::string& number) {
    // The caller number goes between the first and second ring. Because of &&, the sequence stops
    // at the first refused command.
    return Box({"ring"}) && Box({"cid", number}) && Box({"ring"});
}

ProgramResult DesktopSystem::X(const std::vector<std::string>& arguments) {
    std::vector<std::string> argv = {"/usr/bin/xdotool"};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    return RunToEnd(argv, {{"DISPLAY", display_->name()}});
}

std::vector<XWindowFacts> DesktopSystem::Windows() const {
    // With no client launched the list is empty.
    return client_ ? X11().ViewableWindowsOf(client_->pid()) : std::vector<XWindowFacts>{};
}

std::optional<XWindowFacts> DesktopSystem::Window(const std::string& title) const {
    // This is a prefix match taken from the bottom-first order, so the lowest window whose title
    // starts with the string wins.
    for (const XWindowFacts& w : Windows())
        if (w.title.rfind(title, 0) == 0)
            return w;
    return std::nullopt;
}

bool DesktopSystem::WaitForWindow(const std::string& title, std::chrono::seconds limit) const {
    return WaitFor([&] { return Window(title).has_value(); }, limit);
}

bool DesktopSystem::ClickIn(const std::string& title, int x, int y) {
    const std::optional<XWindowFacts> w = Window(title);
    // x and y are offsets from the client-area origin, not from the frame.
    return w && X({"mousemove", std::to_string(w->client.x + x), std::to_string(w->client.y + y),
                   "click", "1"})
                        .status == 0;
}

bool DesktopSystem::Screenshot(const std::string& name) {
    const ProgramResult r =
        RunToEnd({E2E_SCREEN_GRAB, shots_ + "/" + name + ".png"}, {{"DISPLAY", display_->name()}});
    return r.status == 0;
}

std::vector<std::string> DesktopSystem::WaitForPageEvents(std::size_t count,
                                                          std::chrono::seconds limit) {
    std::vector<std::string> events;
    // The result of WaitFor is ignored, and the last poll is returned even when it holds fewer
    // than count events, so callers check the size.
    WaitFor(
        [&] {
            events = service_->PageEvents();
            return events.size() >= count;
        },
        limit);
    return events;
}

bool DesktopSystem::WaitForCallLogs(std::size_t count, std::chrono::seconds limit) {
    return WaitFor([&] { return service_->CallLogs().size() >= count; }, limit);
}

std::string DesktopSystem::ClientLog() const {
    std::string all;
    std::error_code ec;
    // Through the error_code, a missing Log folder gives an empty string. Files are joined in
    // directory order, which is unspecified.
    for (const auto& e : fs::directory_iterator(data_ + "Log", ec))
        all += testsupport::ReadFile(e.path().string());
    return all;
}

std::string DesktopSystem::Diagnostics() const {
    std::string requests;
    // If fetching the request list throws, the exception message takes its place, so Diagnostics
    // still returns the client output and log.
    try {
        for (const auto& r : service_->Requests())
            requests += r.value("target", std::string()) + " " +
                        std::to_string(r.value("status", 0)) + "\n";
    } catch (const std::exception& e) {
        requests = e.what();
    }
    return "--- client output:\n" + (client_ ? client_->Output() : std::string()) +
           "\n--- client log:\n" + ClientLog() + "\n--- service requests:\n" + requests;
}

}  // namespace e2e
