/*
 * Holds the process-wide state shared by the user-interface thread and the workers. The window
 * handle and the closing flag are atomics. The sign-in GUID has its own mutex, and the one-shot
 * worker count has a mutex and a condition variable. A one-shot thread keeps a OneShotWorkerCount
 * alive for its whole life. Its constructor adds one to the count, and its destructor subtracts
 * one and wakes all waiters. WaitForOneShotWorkers uses this to wait until the count reaches zero.
 */
#include "client/service/WorkerShared.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>

namespace service {

namespace {
std::atomic<platform::TargetHandle> g_messageWindow{0};
std::atomic<bool> g_closing{false};

std::mutex g_guidMutex;
std::string g_signInGuid;

std::mutex g_countMutex;
std::condition_variable g_countChanged;
int g_oneShotWorkers = 0;
}  // namespace

platform::TargetHandle MessageWindow() {
    return g_messageWindow.load();
}
void SetMessageWindow(platform::TargetHandle target) {
    g_messageWindow.store(target);
}

bool IsClosing() {
    return g_closing.load();
}
void SetClosing() {
    g_closing.store(true);
}
void ResetClosingForTests() {
    g_closing.store(false);
}

std::string SignInGuid() {
    std::lock_guard<std::mutex> lock(g_guidMutex);
    return g_signInGuid;
}

void SetSignInGuid(const std::string& guid) {
    std::lock_guard<std::mutex> lock(g_guidMutex);
    g_signInGuid = guid;
}

int RunningOneShotWorkers() {
    std::lock_guard<std::mutex> lock(g_countMutex);
    return g_oneShotWorkers;
}

bool WaitForOneShotWorkers(int timeoutMs) {
    std::unique_lock<std::mutex> lock(g_countMutex);
    // The predicate is checked before any wait, so the call returns true at once when no worker
    // runs. It returns false only if the time runs out with workers still counted.
    return g_countChanged.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                                   [] { return g_oneShotWorkers == 0; });
}

namespace service_detail {
OneShotWorkerCount::OneShotWorkerCount() {
    std::lock_guard<std::mutex> lock(g_countMutex);
    ++g_oneShotWorkers;
}

OneShotWorkerCount::~OneShotWorkerCount() {
    std::lock_guard<std::mutex> lock(g_countMutex);
    --g_oneShotWorkers;
    // Every decrement wakes all waiters, and each waiter rechecks whether the count is zero.
    g_countChanged.notify_all();
}
}  // namespace service_detail

}  // namespace service
