// Figures of the signed-in main window against the demo service:
//   webhost-figures latency [calls]   event raised by the agent -> the pop-up page's onKTAEvent
//                                     -> the page's sentinel command back in the client (p50/p99)
//   webhost-figures memory            PSS of the client and its browser processes with 1 and
//                                     with 10 pop-ups of the demo service's pop-up page
//   webhost-figures memory-per-page   the same with one renderer process per page
//   webhost-figures idle [seconds]    CPU of the signed-in, idle main window with its timers
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "client/core/Configuration.h"
#include "client/webhost/tools/DemoSession.h"
#include "client/webhost/windows/BrowserEngine.h"
#include "client/webhost/windows/WebEngineBrowser.h"
#include "platform/qt/QtText.h"

#include <QTabWidget>
#include "tests/support/TempDir.h"

using agent::TAgentEventKind;
using core::IniWriteString;
using core::kSectionBizAgent;
using core::SetDataFolder;

using webhost::demo_session::DemoSession;
using webhost::demo_session::WaitUntil;

namespace {

// A pop-up page that ends the call's work as soon as it has the caller number: its sentinel
// command is the page's answer to the event.
constexpr const char* kEchoPage = R"(<!DOCTYPE html><html><body><script>
var handle = 0;
function send(act, param) {
  location.href = "http://QUORVEL-BRIDGE.INVALID/ACTION?JSON=" +
      JSON.stringify({HandleID: handle, ActID: act, sParam: param});
}
function onKTAEvent(event, h, params) { handle = h; if (event === 2) send(1, params); }
window.addEventListener("load", function () { send(3, ""); });
</script></body></html>)";

std::vector<pid_t> ProcessTree(pid_t root) {
    std::vector<pid_t> all{root};
    for (std::size_t i = 0; i < all.size(); ++i) {
        const std::string dir = "/proc/" + std::to_string(all[i]) + "/task";
        QDir tasks(platform::ToQString(dir));
        for (const QString& task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            std::ifstream in(dir + "/" + task.toStdString() + "/children");
            pid_t child;
            while (in >> child)
                if (std::find(all.begin(), all.end(), child) == all.end())
                    all.push_back(child);
        }
    }
    return all;
}

long PssKb(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/smaps_rollup");
    std::string key;
    long value = 0;
    while (in >> key) {
        if (key == "Pss:") {
            in >> value;
            return value;
        }
        in.ignore(1 << 12, '\n');
    }
    return 0;
}

// User plus system CPU time of the process, in clock ticks.
long long CpuTicks(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    std::getline(in, line);
    const std::size_t close = line.rfind(')');
    if (close == std::string::npos)
        return 0;
    std::istringstream rest(line.substr(close + 2));
    std::string field;
    long long utime = 0, stime = 0;
    for (int i = 3; i <= 15 && rest >> field; ++i) {
        if (i == 14)
            utime = std::stoll(field);
        if (i == 15)
            stime = std::stoll(field);
    }
    return utime + stime;
}

// Lets the event loop run, blocked while there is nothing to do, for `ms` milliseconds.
void Settle(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

int Latency(int calls, const std::string& dataFolder) {
    testsupport::WriteFile(dataFolder + "echo.html", kEchoPage);
    SetDataFolder(dataFolder);
    IniWriteString(kSectionBizAgent, "urlAPPPopupPage", "dcef:/" + dataFolder + "echo.html");
    DemoSession session(dataFolder);
    if (!session.SignIn()) {
        std::fprintf(stderr, "the pop-up never became ready\n");
        return 1;
    }
    webhost::TCallDialogs& popups = *session.Window().Presenter().Popups();
    webhost::IPopupBrowser& browser =
        *session.Window().PopupTabs()->findChild<webhost::WebEngineBrowser*>();
    // The time at which the page's answer reaches the client.
    std::chrono::steady_clock::time_point answered;
    bool gotAnswer = false;
    const auto original = browser.OnBeforeNavigate;
    browser.OnBeforeNavigate = [&](const std::string& url) {
        if (url.find("ActID%22:1") != std::string::npos ||
            url.find("\"ActID\":1") != std::string::npos) {
            answered = std::chrono::steady_clock::now();
            gotAnswer = true;
        }
        return original(url);
    };
    std::vector<double> ms;
    for (int i = 0; i < calls; ++i) {
        gotAnswer = false;
        const std::string number = "138" + std::to_string(10000000 + i);
        const auto start = std::chrono::steady_clock::now();
        session.Agent().FireDevEvent(TAgentEventKind::Number, 0, number);
        if (!WaitUntil([&] { return gotAnswer && popups.FindPopup(11)->WorkEnd(); }, 10000)) {
            std::fprintf(stderr, "call %d: no answer from the page\n", i);
            for (const std::string& line : session.Window().Presenter().LogView())
                std::fprintf(stderr, "  %s\n", line.c_str());
            return 1;
        }
        ms.push_back(std::chrono::duration<double, std::milli>(answered - start).count());
    }
    std::sort(ms.begin(), ms.end());
    const auto at = [&](double q) {
        return ms[std::min(ms.size() - 1, static_cast<std::size_t>(q * ms.size()))];
    };
    std::printf(
        "latency event->onKTAEvent->sentinel over %d calls: min %.2f ms, p50 %.2f ms, p99 %.2f ms, "
        "max %.2f ms\n",
        calls, ms.front(), at(0.50), at(0.99), ms.back());
    return 0;
}

long TreePssKb() {
    long total = 0;
    for (pid_t pid : ProcessTree(getpid()))
        total += PssKb(pid);
    return total;
}

int Memory(const std::string& dataFolder) {
    DemoSession session(dataFolder);
    if (!session.SignIn()) {
        std::fprintf(stderr, "the pop-up never became ready\n");
        return 1;
    }
    Settle(3000);
    const long one = TreePssKb();
    const std::size_t processes1 = ProcessTree(getpid()).size();
    // Ten calls whose work never ends.
    // The first call reuses the initial pop-up, each later one opens a tab of its own.
    for (int i = 0; i < 10; ++i) {
        session.Agent().FireDevEvent(TAgentEventKind::Number, 0, "1390000000" + std::to_string(i));
        if (!session.WaitReady(11 + i)) {
            std::fprintf(stderr, "pop-up %d never became ready\n", 11 + i);
            return 1;
        }
    }
    Settle(3000);
    const long ten = TreePssKb();
    std::printf(
        "PSS client+browser processes: 1 pop-up %.1f MB (%zu processes), 10 pop-ups %.1f MB "
        "(%zu processes), per pop-up beyond the first %.1f MB\n",
        one / 1024.0, processes1, ten / 1024.0, ProcessTree(getpid()).size(),
        (ten - one) / 1024.0 / 9);
    return 0;
}

int Idle(int seconds, const std::string& dataFolder) {
    DemoSession session(dataFolder);
    if (!session.SignIn()) {
        std::fprintf(stderr, "the pop-up never became ready\n");
        return 1;
    }
    Settle(3000);
    const auto tree = ProcessTree(getpid());
    const auto ticks = [&] {
        long long sum = 0;
        for (pid_t pid : tree)
            sum += CpuTicks(pid);
        return sum;
    };
    const long long before = ticks();
    const long long selfBefore = CpuTicks(getpid());
    QElapsedTimer wall;
    wall.start();
    Settle(seconds * 1000);
    const double elapsed = wall.elapsed() / 1000.0;
    const double hz = static_cast<double>(sysconf(_SC_CLK_TCK));
    std::printf(
        "idle CPU over %.0f s: client %.2f %% of one core, client+browser processes (%zu) %.2f "
        "%%\n",
        elapsed, 100.0 * (CpuTicks(getpid()) - selfBefore) / hz / elapsed, tree.size(),
        100.0 * (ticks() - before) / hz / elapsed);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    // 200 calls in a few seconds are far beyond a real line's rate; the engine's navigation
    // throttling would otherwise hold back the page's commands after about 200 of them.
    QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", flags + " --disable-ipc-flooding-protection");
    const std::string mode = argc > 1 ? argv[1] : "latency";
    webhost::PrepareBrowserEngine(mode == "memory-per-page" ? webhost::RendererModel::PerPage
                                                            : webhost::RendererModel::PerSite);
    QApplication app(argc, argv);
    testsupport::TempDir data;
    qputenv("XDG_CACHE_HOME", QByteArray::fromStdString(data.path() + "/cache"));
    if (mode == "latency")
        return Latency(argc > 2 ? std::atoi(argv[2]) : 200, data.folder());
    if (mode == "memory" || mode == "memory-per-page")
        return Memory(data.folder());
    if (mode == "idle")
        return Idle(argc > 2 ? std::atoi(argv[2]) : 60, data.folder());
    std::fprintf(
        stderr,
        "usage: webhost-figures latency [calls] | memory | memory-per-page | idle [seconds]\n");
    return 2;
}
