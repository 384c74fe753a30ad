// Figures of the whole system on one machine (quorvel under Xvfb, libPendrel.so
// and the virtual box, the demo service program and its pop-up page):
//   desktop-figures calls N      caller number at the box to onKTAEvent having run in the
//                                page, and hang-up to the call log at the service: p50, p99
//   desktop-figures idle SECONDS CPU of the signed-in client and its browser processes over
//                                SECONDS, and their memory (PSS) with one pop-up
//   desktop-figures soak N       N answered calls whose page finishes each call and keeps
//                                nothing: the PSS of each process at the start and the end,
//                                and the growth per call; every 100 calls the PSS so far
// The page reports each event to the service, whose request journal stamps its arrival.
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "../DesktopSystem.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

double NowMs() {
    return std::chrono::duration<double, std::milli>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// The journal's local time "yyyy-mm-dd hh:nn:ss.zzz" in ms since the epoch.
double JournalMs(const std::string& text) {
    std::tm tm{};
    int ms = 0;
    if (std::sscanf(text.c_str(), "%d-%d-%d %d:%d:%d.%d", &tm.tm_year, &tm.tm_mon, &tm.tm_mday,
                    &tm.tm_hour, &tm.tm_min, &tm.tm_sec, &ms) != 7)
        return 0;
    tm.tm_year -= 1900;
    tm.tm_mon -= 1;
    tm.tm_isdst = -1;
    return static_cast<double>(std::mktime(&tm)) * 1000.0 + ms;
}

// The journal time of the first request after `seq` whose target contains `text`.
double WaitForRequest(e2e::DemoServiceProcess& service, long long seq, const std::string& text) {
    double at = 0;
    e2e::WaitFor(
        [&] {
            for (const auto& r : service.Requests(seq))
                if (r.value("target", std::string()).find(text) != std::string::npos) {
                    at = JournalMs(r.value("time", std::string()));
                    return true;
                }
            return false;
        },
        20s);
    return at;
}

long long LastSeq(e2e::DemoServiceProcess& service) {
    return service.Admin("GET", "/admin/requests?since=999999999").value("last", 0LL);
}

void Report(const char* what, std::vector<double> v) {
    if (v.empty()) {
        std::printf("%s: no samples\n", what);
        return;
    }
    std::sort(v.begin(), v.end());
    const auto at = [&](double q) {
        return v[std::min(v.size() - 1, static_cast<std::size_t>(q * (v.size() - 1) + 0.5))];
    };
    std::printf("%s over %zu calls: p50 %.1f ms, p99 %.1f ms, max %.1f ms\n", what, v.size(),
                at(0.5), at(0.99), v.back());
}

int Calls(e2e::DesktopSystem& system, int count) {
    std::vector<double> toPage, toCallLog;
    for (int i = 0; i < count; ++i) {
        if (!system.Box({"ring"}))
            return 1;
        long long seq = LastSeq(*system.service_);
        const double cid = NowMs();
        system.Box({"cid", "13800138000"});
        const double shown = WaitForRequest(*system.service_, seq, "PageEvent.aspx?event=2&");
        if (shown > 0)
            toPage.push_back(shown - cid);
        system.Box({"offhook"});
        std::this_thread::sleep_for(300ms);
        seq = LastSeq(*system.service_);
        const double hangUp = NowMs();
        system.Box({"onhook"});
        const double stored = WaitForRequest(*system.service_, seq, "M=1002");
        if (stored > 0)
            toCallLog.push_back(stored - hangUp);
        std::this_thread::sleep_for(1200ms);  // the page finishes the call (ActID 2, then 1)
    }
    Report("caller number at the box -> onKTAEvent in the page", toPage);
    Report("hang-up -> call log at the service", toCallLog);
    return 0;
}

// The process and its descendants.
std::vector<pid_t> Family(pid_t root) {
    std::vector<pid_t> family = {root};
    for (std::size_t i = 0; i < family.size(); ++i) {
        std::error_code ec;
        for (const auto& e : fs::directory_iterator("/proc", ec)) {
            std::ifstream status(e.path() / "status");
            std::string line;
            while (std::getline(status, line))
                if (line.rfind("PPid:", 0) == 0 && std::stoi(line.substr(5)) == family[i])
                    family.push_back(std::stoi(e.path().filename().string()));
        }
    }
    return family;
}

double CpuSeconds(const std::vector<pid_t>& pids) {
    double ticks = 0;
    for (pid_t pid : pids) {
        const std::string text = testsupport::ReadFile("/proc/" + std::to_string(pid) + "/stat");
        const auto close = text.rfind(')');
        if (close == std::string::npos)
            continue;
        std::istringstream fields(text.substr(close + 2));
        std::string f;
        std::vector<std::string> v;
        while (fields >> f)
            v.push_back(f);
        if (v.size() > 12)
            ticks += std::stod(v[11]) + std::stod(v[12]);  // utime, stime
    }
    return ticks / static_cast<double>(sysconf(_SC_CLK_TCK));
}

double PssMiB(const std::vector<pid_t>& pids) {
    double kib = 0;
    for (pid_t pid : pids) {
        std::ifstream in("/proc/" + std::to_string(pid) + "/smaps_rollup");
        double value = 0;
        std::string line;
        while (std::getline(in, line))
            if (line.rfind("Pss:", 0) == 0) {
                std::istringstream(line.substr(4)) >> value;
                kib += value;
            }
    }
    return kib / 1024.0;
}

// One process's name: its program and, for a browser process, its --type
// (renderers are forked from the zygote and show its command line).
std::string ProcessName(pid_t pid) {
    const std::string cmdline = testsupport::ReadFile("/proc/" + std::to_string(pid) + "/cmdline");
    std::vector<std::string> args;
    for (std::size_t at = 0; at < cmdline.size();) {
        const std::size_t end = cmdline.find('\0', at);
        args.push_back(cmdline.substr(at, end - at));
        at = end == std::string::npos ? cmdline.size() : end + 1;
    }
    std::string name = args.empty() ? "?" : fs::path(args[0]).filename().string();
    for (const std::string& a : args)
        if (a.rfind("--type=", 0) == 0)
            name += " " + a.substr(7);
    return name;
}

// One process's memory in KiB: its PSS, and the part of it that is anonymous
// (heap and other private memory, where a leak shows; file pages grow as code is used).
struct ProcessMemory {
    pid_t pid = 0;
    double pss = 0, anon = 0;
};

std::vector<ProcessMemory> MemoryByProcess(pid_t root) {
    std::vector<ProcessMemory> out;
    for (pid_t pid : Family(root)) {
        ProcessMemory m{pid, 0, 0};
        std::ifstream in("/proc/" + std::to_string(pid) + "/smaps_rollup");
        std::string line;
        while (std::getline(in, line)) {
            double value = 0;
            if (line.rfind("Pss:", 0) == 0 && (std::istringstream(line.substr(4)) >> value))
                m.pss = value;
            if (line.rfind("Pss_Anon:", 0) == 0 && (std::istringstream(line.substr(9)) >> value))
                m.anon = value;
        }
        out.push_back(m);
    }
    return out;
}

// A call answered at the box and hung up; the page finishes it (ActID 2, then ActID 1).
bool FinishedCall(e2e::DesktopSystem& system, int index) {
    const long long seq = LastSeq(*system.service_);
    if (!system.Box({"ring"}) || !system.Box({"cid", index % 2 ? "13800138000" : "13912345678"}))
        return false;
    if (WaitForRequest(*system.service_, seq, "PageEvent.aspx?event=2&") <= 0)
        return false;
    system.Box({"offhook"});
    std::this_thread::sleep_for(300ms);
    system.Box({"onhook"});
    return WaitForRequest(*system.service_, seq, "?command=1&handle=") > 0 &&
           WaitForRequest(*system.service_, seq, "M=1002") > 0;
}

int Soak(e2e::DesktopSystem& system, int count) {
    constexpr int kWarmUp = 20;
    for (int i = 0; i < kWarmUp; ++i)
        if (!FinishedCall(system, i)) {
            std::fprintf(stderr, "warm-up call %d did not finish\n", i + 1);
            return 1;
        }
    std::this_thread::sleep_for(5s);
    const auto start = MemoryByProcess(system.client_->pid());
    const auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < count; ++i) {
        if (!FinishedCall(system, i)) {
            std::fprintf(stderr, "call %d did not finish\n", i + 1);
            return 1;
        }
        // The curve shows whether growth levels off (bounded lists filling) or goes on.
        if ((i + 1) % 100 == 0) {
            double client = 0, whole = 0;
            for (const ProcessMemory& m : MemoryByProcess(system.client_->pid())) {
                whole += m.pss;
                client += m.pid == system.client_->pid() ? m.pss : 0;
            }
            std::fprintf(stderr, "%d calls: quorvel PSS %.0f KiB, whole client %.0f KiB\n", i + 1,
                         client, whole);
        }
    }
    std::this_thread::sleep_for(5s);
    const auto end = MemoryByProcess(system.client_->pid());
    const double minutes =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count() / 60.0;
    std::printf("%d calls in %.1f min after %d warm-up calls; KiB, growth in KiB per call\n", count,
                minutes, kWarmUp);
    std::printf("%-7s %-26s %9s %9s %9s %9s %9s %9s\n", "pid", "process", "PSS", "PSS end",
                "per call", "anon", "anon end", "per call");
    ProcessMemory before, after;
    for (const ProcessMemory& s : start) {
        before.pss += s.pss;
        before.anon += s.anon;
        const auto e = std::find_if(end.begin(), end.end(),
                                    [&](const ProcessMemory& m) { return m.pid == s.pid; });
        if (e == end.end()) {
            std::printf("%-7d %-26s %9.0f %9s\n", s.pid, ProcessName(s.pid).c_str(), s.pss,
                        "ended");
            continue;
        }
        std::printf("%-7d %-26s %9.0f %9.0f %9.2f %9.0f %9.0f %9.2f\n", s.pid,
                    ProcessName(s.pid).c_str(), s.pss, e->pss, (e->pss - s.pss) / count, s.anon,
                    e->anon, (e->anon - s.anon) / count);
    }
    for (const ProcessMemory& e : end) {
        after.pss += e.pss;
        after.anon += e.anon;
        if (std::none_of(start.begin(), start.end(),
                         [&](const ProcessMemory& m) { return m.pid == e.pid; }))
            std::printf("%-7d %-26s %9s %9.0f %9s %9s %9.0f\n", e.pid, ProcessName(e.pid).c_str(),
                        "new", e.pss, "", "", e.anon);
    }
    std::printf(
        "whole client: PSS %.0f -> %.0f KiB, %.1f KiB per call; anonymous %.0f -> %.0f "
        "KiB, %.1f KiB per call\n",
        before.pss, after.pss, (after.pss - before.pss) / count, before.anon, after.anon,
        (after.anon - before.anon) / count);
    return 0;
}

int Idle(e2e::DesktopSystem& system, int seconds) {
    std::this_thread::sleep_for(5s);
    const auto family = Family(system.client_->pid());
    const double before = CpuSeconds(family);
    std::this_thread::sleep_for(std::chrono::seconds(seconds));
    const double used = CpuSeconds(family) - before;
    std::printf("idle signed-in client, %zu processes: %.2f s CPU in %d s = %.2f %% of one core\n",
                family.size(), used, seconds, 100.0 * used / seconds);
    std::printf("memory (PSS) of the client and its browser processes with one pop-up: %.0f MiB\n",
                PssMiB(Family(system.client_->pid())));
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string mode = argc > 1 ? argv[1] : "";
    const int n = argc > 2 ? std::atoi(argv[2]) : 0;
    if ((mode != "calls" && mode != "idle" && mode != "soak") || n <= 0) {
        std::fprintf(stderr, "usage: desktop-figures calls N | idle SECONDS | soak N\n");
        return 2;
    }
    e2e::DesktopSystem system(fs::temp_directory_path() / "quorvel-desktop-figures");
    if (mode == "soak")  // a page that keeps nothing of earlier calls
        system.service_->Admin("POST", "/admin/settings", R"({"PopupKeepEvents":"0"})");
    const std::string error = system.StartClient();
    if (!error.empty()) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    if (mode == "soak")
        return Soak(system, n);
    return mode == "calls" ? Calls(system, n) : Idle(system, n);
}
