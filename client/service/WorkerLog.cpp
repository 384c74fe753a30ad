/*
 * Builds each worker log line with its level prefix and routes it. Normally a line is posted to
 * the message window as WM_TRD_LOG. Once IsClosing() is true, the line is written straight to the
 * process log instead, unless DetachWorkerLog has run. One mutex covers both the detached flag and
 * the direct write, so after DetachWorkerLog returns, no worker is inside WriteLog or can enter
 * it.
 */
#include "client/service/WorkerLog.h"

#include <mutex>

#include "client/core/Configuration.h"
#include "client/core/TxtLog.h"
#include "client/service/WindowMessages.h"
#include "client/service/WorkerShared.h"

namespace service {

using core::IsLogEnabled;
using core::ProcessLog;
using core::TTxtLog;

namespace {
std::mutex g_directWriteMutex;
bool g_logDetached = false;
}  // namespace

void LogWorkerMsg(const std::string& text) {
    // Only the MSG level is filtered by the log setting; the WARN and ERROR levels always pass.
    if (IsLogEnabled())
        PostLogLine("<MSG> " + text);
}

void LogWorkerWarn(const std::string& text) {
    PostLogLine("<WARN> " + text);
}

void LogWorkerError(const std::string& text) {
    PostLogLine("<ERROR> " + text);
}

void PostLogLine(const std::string& line) {
    try {
        if (IsClosing()) {
            std::lock_guard<std::mutex> lock(g_directWriteMutex);
            if (!g_logDetached) {
                if (TTxtLog* log = ProcessLog())
                    log->WriteLog(line);
            }
            return;
        }
        // This check is reached only on the posting path, so an empty line is still written
        // directly while closing.
        if (line.empty())
            return;
        // A target that is gone frees the block itself.
        platform::PostTextMessage(MessageWindow(), WM_TRD_LOG, 0, line);
    } catch (...) {
        // The line is lost; the worker goes on.
    }
}

void DetachWorkerLog() {
    std::lock_guard<std::mutex> lock(g_directWriteMutex);
    g_logDetached = true;
}

void AttachWorkerLogForTests() {
    std::lock_guard<std::mutex> lock(g_directWriteMutex);
    g_logDetached = false;
}

}  // namespace service
