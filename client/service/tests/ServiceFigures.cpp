// Figures of the upload workers: submit latency with 10,000 records queued,
// time to drain 1,000 queued call logs to a loopback server, and the peak
// memory while a 50 MB recording is uploaded.
//
// Usage: service_figures [data folder parent [sync]]   (default: the temp folder)
// With a second argument it also measures submits that flush the device themselves.
//        service_figures outage [SECONDS]   (default 120)
// Both workers, as the client sets them, against a service that refuses every
// call log and recording for SECONDS: the log lines and bytes they write, and
// what that makes for an hour of outage.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "client/core/Configuration.h"
#include "client/service/TTrdUploadTalkLog.h"
#include "client/service/TTrdUploadVocFile.h"
#include "client/service/WindowMessages.h"
#include "client/service/WorkerShared.h"
#include "client/service/tests/LoopbackHttpServer.h"
#include "client/service/tests/UploadTestSupport.h"
#include "platform/ManualMessageLoop.h"
#include "platform/MessageTarget.h"
#include "tests/support/TempDir.h"

using core::IniWriteInteger;
using core::kSectionBizAgent;
using core::SetDataFolder;
using service::SetMessageWindow;
using service::TTrdUploadTalkLog;
using service::TTrdUploadVocFile;
using service::TUploadWorkerOptions;
using service::WM_TRD_LOG;

using namespace servicetest;
using Clock = std::chrono::steady_clock;

namespace {

// Reads the VmHWM line, the process's peak resident set in kB, from the Linux proc status file.
// stol skips the spaces after the label and stops before " kB". Gives -1 when no such line is
// found.
long PeakRssKb() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmHWM:", 0) == 0)
            return std::stol(line.substr(6));
    }
    return -1;
}

// Writing "5" to clear_refs resets the peak resident-set counter on Linux, so VmHWM afterwards
// measures from this moment.
void ResetPeakRss() {
    std::ofstream("/proc/self/clear_refs") << "5";
}

double Ms(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

// Polls the length every millisecond. Returns true as soon as it reads 0, and false once the
// deadline has passed with items still queued.
bool WaitUntilEmpty(const std::function<std::size_t()>& length, int timeoutMs) {
    const auto end = Clock::now() + std::chrono::milliseconds(timeoutMs);
    while (length() > 0) {
        if (Clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// Opening and then stopping a loopback server yields a port with nothing listening, so every
// upload fails and the queue only grows. After 10,000 untimed submits, 2,000 are timed one by one.
// Once sorted, index 1000 is the median, index 1980 the p99 and the last sample the maximum.
void SubmitLatency(const std::string& folder, bool syncEachSubmit) {
    TLoopbackHttpServer closed;
    const int port = closed.port();
    closed.stop();
    TUploadWorkerOptions options = FastOptions(port);
    options.dataFolder = folder;
    options.retryDelayMs = 100;
    options.syncEachSubmit = syncEachSubmit;
    // Wiping the folder starts the worker with an empty journal, so the queued count comes from
    // this run alone.
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    TTrdUploadTalkLog worker(options);
    for (int i = 0; i < 10000; ++i)
        worker.SubmitTalkLog(MakeTalk(i));
    std::vector<double> samples;
    for (int i = 0; i < 2000; ++i) {
        const auto t0 = Clock::now();
        worker.SubmitTalkLog(MakeTalk(10000 + i));
        samples.push_back(Ms(Clock::now() - t0));
    }
    std::sort(samples.begin(), samples.end());
    // QueueLength minus the 2,000 timed samples gives the backlog that was already queued while
    // they were measured.
    std::printf("submit latency with %zu queued (%s): median %.3f ms, p99 %.3f ms, max %.3f ms\n",
                worker.QueueLength() - samples.size(),
                syncEachSubmit ? "device flush in each submit" : "flusher thread syncs",
                samples[samples.size() / 2], samples[samples.size() * 99 / 100], samples.back());
    // The clock starts before the second worker's construction over the same folder. The print
    // comes before the block ends, so only start-up is timed, not the destructor.
    const auto t0 = Clock::now();
    {
        TTrdUploadTalkLog restart(options);  // loads the journal of 12,000 records
        std::printf("start-up with %zu queued (journal replay and rewrite): %.1f ms\n",
                    restart.QueueLength(), Ms(Clock::now() - t0));
    }
}

// A first worker queues 1,000 logs against a closed port and is destroyed, leaving its journal
// behind. A server then listens on that very port, and a new worker over the same folder loads the
// journal and uploads. The time runs from before its construction until its queue is empty, for at
// most 120 s.
void DrainTime(const std::string& folder) {
    TLoopbackHttpServer server;
    TLoopbackHttpServer closed;
    const int port = closed.port();
    closed.stop();
    TUploadWorkerOptions options;
    options.host = "127.0.0.1";
    options.port = port;
    options.dataFolder = folder;
    {
        TTrdUploadTalkLog offline(options);  // queue 1,000 while the service is away
        for (int i = 0; i < 1000; ++i)
            offline.SubmitTalkLog(MakeTalk(i));
    }
    TLoopbackHttpServer back(port);
    const auto t0 = Clock::now();
    TTrdUploadTalkLog worker(options);
    const bool drained = WaitUntilEmpty([&] { return worker.QueueLength(); }, 120000);
    std::printf("drain 1,000 queued call logs to a loopback server: %.0f ms%s (%zu requests)\n",
                Ms(Clock::now() - t0), drained ? "" : " (NOT drained)", back.requestCount());
}

// The folder path ends in a slash, so appending the name puts the 50 × 1 MiB file inside it.
void UploadPeakMemory(const std::string& folder) {
    const std::string file = folder + "big.mp3";
    {
        std::ofstream out(file, std::ios::binary);
        std::string block(1 << 20, 'm');
        for (int i = 0; i < 50; ++i)
            out << block;
    }
    TLoopbackHttpServer server;
    // With bodies not kept, the server's copy of the upload stays out of the measured memory, yet
    // bodySize still reports the bytes received.
    server.setKeepBodies(false);
    TUploadWorkerOptions options;
    options.host = "127.0.0.1";
    options.port = server.port();
    options.dataFolder = folder;
    IniWriteInteger(kSectionBizAgent, "DelLocVocFile", 0);
    TTrdUploadVocFile worker(options);
    // The pause lets the new worker's start-up finish before the peak is reset, so only the
    // upload's own memory is measured.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    ResetPeakRss();
    const long before = PeakRssKb();
    const auto t0 = Clock::now();
    worker.SubmitVocFile({8001, "{big}", file});
    WaitUntilEmpty([&] { return worker.QueueLength(); }, 120000);
    const double took = Ms(Clock::now() - t0);
    const long peak = PeakRssKb();
    const auto requests = server.requests();
    // When no request arrived, 0 body bytes are printed instead of indexing an empty list.
    std::printf(
        "upload of a 50 MB recording: %.0f ms, %llu body bytes received; peak RSS %ld KB "
        "before, %ld KB during (+%ld KB)\n",
        took, requests.empty() ? 0ull : (unsigned long long)requests[0].bodySize, before, peak,
        peak - before);
}

// One line of the log file: "[mm-dd hh:nn:ss:zzz] ", the line, a line break.
constexpr std::size_t kLineFrame = 21 + 1;

// Worker log messages posted to the window are collected as text. The server answers 500 while
// failing is set, then 200 with State 1000. The loop runs for the full outage; then it runs until
// both queues drain, for at most 60 s, and 200 ms more for the end lines. Destroying the workers
// and processing the pending messages collects their last lines before the window is detached.
int OutageLog(int seconds) {
    testsupport::TempDir dir;
    SetDataFolder(dir.folder());
    platform::ManualMessageLoop loop;
    std::vector<std::string> lines;
    platform::MessageTarget window(loop, [&](platform::Message& m) {
        if (m.number == WM_TRD_LOG)
            lines.push_back(m.text());
    });
    SetMessageWindow(window.handle());

    std::atomic<bool> failing{true};
    TLoopbackHttpServer server;
    server.setResponder([&](const TReceivedRequest&) {
        return failing ? TReply{500, ""} : TReply{200, "{\"State\":1000}"};
    });
    TUploadWorkerOptions options;  // the client's delays
    options.host = server.host();
    options.port = server.port();
    auto callLogs = std::make_unique<TTrdUploadTalkLog>(options);
    auto recordings = std::make_unique<TTrdUploadVocFile>(options);
    std::filesystem::create_directories(dir.file("VocFile"));
    testsupport::WriteFile(dir.file("VocFile/a.mp3"), std::string(100000, 'x'));
    callLogs->SubmitTalkLog(MakeTalk(1));
    recordings->SubmitVocFile({8001, "{G-1}", dir.file("VocFile/a.mp3")});
    // Lines posted before this point, during start-up and the two submits, are left out of the
    // counts.
    const std::size_t before = lines.size();
    // A predicate that never holds makes the loop run for the whole outage.
    loop.runUntil([] { return false; }, std::chrono::seconds(seconds));
    const std::size_t requests = server.requestCount();
    failing = false;
    loop.runUntil([&] { return callLogs->QueueLength() == 0 && recordings->QueueLength() == 0; },
                  std::chrono::seconds(60));
    loop.runUntil([] { return false; }, std::chrono::milliseconds(200));
    callLogs.reset();
    recordings.reset();
    loop.processPending();
    SetMessageWindow(0);

    std::size_t failureLines = 0, failureBytes = 0, countLines = 0, countBytes = 0;
    for (std::size_t i = before; i < lines.size(); ++i) {
        const std::string& line = lines[i];
        if (line.rfind("<MSG> ", 0) == 0)
            continue;  // the successes at the end, only with EnableLog
        ++failureLines;
        failureBytes += line.size() + kLineFrame;
        // Lines with "仍然失败" are the periodic count lines; the rest are start and end lines.
        if (line.find("仍然失败") != std::string::npos) {
            ++countLines;
            countBytes += line.size() + kLineFrame;
        }
        std::printf("  %s\n", line.c_str());
    }
    // The count lines scale with time and the others do not. With a 120 s outage the scale is 30,
    // so 6 other lines and 4 count lines become 6 + 4·30 = 126 lines for an hour.
    const double scale = 3600.0 / seconds;
    std::printf(
        "outage of %d s, both workers: %zu requests; %zu failure lines, %zu bytes "
        "(%zu of them count lines, %zu bytes)\n",
        seconds, requests, failureLines, failureBytes, countLines, countBytes);
    std::printf(
        "an hour of outage: about %.0f lines, %.1f kB (start and end lines once, the "
        "count lines at the same rate)\n",
        (failureLines - countLines) + countLines * scale,
        ((failureBytes - countBytes) + countBytes * scale) / 1000.0);
    // Clears the data folder setting that was pointed at the temporary folder.
    SetDataFolder("");
    return 0;
}

}  // namespace

// The outage mode clamps its seconds to at least 1, so the scale never divides by zero. Otherwise
// three fresh folders, each ending in a slash, are made under the parent. The configuration goes
// to the upload folder before its measurement. The measurement with a flush in each submit reuses
// the submit folder, which SubmitLatency wipes again.
int main(int argc, char** argv) {
    if (argc > 1 && std::string(argv[1]) == "outage")
        return OutageLog(argc > 2 ? std::max(1, std::atoi(argv[2])) : 120);
    const std::string parent = argc > 1 ? argv[1] : std::filesystem::temp_directory_path().string();
    auto folderIn = [&](const char* name) {
        const std::string f = parent + "/service-figures-" + name + "/";
        std::filesystem::remove_all(f);
        std::filesystem::create_directories(f);
        return f;
    };
    const std::string a = folderIn("submit"), b = folderIn("drain"), c = folderIn("upload");
    SetDataFolder(c);
    std::printf("data folders under %s\n", parent.c_str());
    UploadPeakMemory(c);
    SubmitLatency(a, false);
    DrainTime(b);
    if (argc > 2)
        SubmitLatency(a, true);
    // Removes the measurement folders; the outage mode uses its own temporary folder instead.
    for (const auto& f : {a, b, c})
        std::filesystem::remove_all(f);
    return 0;
}
