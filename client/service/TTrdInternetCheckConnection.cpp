/*
 * Runs a detached thread that probes one address, reports each change of reachability to a window,
 * and wakes the upload workers when the address becomes reachable. The thread and the owning
 * object share a State through shared_ptr, so the object can be destroyed while a probe runs. Stop
 * sets the flag the waits watch, and the thread sets ended under the mutex as it leaves, which
 * WaitUntilEnded waits for.
 */
#include "client/service/TTrdInternetCheckConnection.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "client/service/ConnectionProbe.h"
#include "client/service/UploadWakeups.h"
#include "client/service/WindowMessages.h"

namespace service {

struct TTrdInternetCheckConnection::State {
    platform::TargetHandle target = 0;
    std::string probeAddress;
    TConnectivityOptions options;

    std::mutex mutex;  // guards stop and ended
    std::condition_variable changed;
    bool stop = false;
    bool ended = false;
};

namespace {

void RunMonitor(const std::shared_ptr<TTrdInternetCheckConnection::State>& state) {
    // -1 matches neither result, so the first check is always posted.
    int lastState = -1;
    bool terminated = false;
    while (!terminated) {
        const int reachable =
            CanReachAddress(state->probeAddress, state->options.checkTimeoutMs) ? 1 : 0;
        if (reachable != lastState) {
            lastState = reachable;
            platform::PostMessageTo(state->target, WM_TRD_NETSTATE, reachable);
            if (reachable == 1)
                WakeUploadWorkers();
        }
        std::unique_lock<std::mutex> lock(state->mutex);
        // With the defaults, 31 waits of 100 ms put about 3.1 s between checks, plus the time of
        // the check itself, which Stop cannot cut short.
        for (int i = 0; i < state->options.waitSlices && !terminated; ++i) {
            terminated =
                state->changed.wait_for(lock, std::chrono::milliseconds(state->options.sliceMs),
                                        [&] { return state->stop; });
        }
        // Also catches a stop when waitSlices is zero and no wait ran.
        terminated = terminated || state->stop;
    }
    std::lock_guard<std::mutex> lock(state->mutex);
    state->ended = true;
    state->changed.notify_all();
}

}  // namespace

TTrdInternetCheckConnection::TTrdInternetCheckConnection(platform::TargetHandle target,
                                                         std::string probeAddress,
                                                         TConnectivityOptions options)
    : state_(std::make_shared<State>()) {
    state_->target = target;
    state_->probeAddress = std::move(probeAddress);
    state_->options = options;
    // The lambda holds its own shared_ptr copy, which keeps State alive until RunMonitor returns.
    std::thread([state = state_] { RunMonitor(state); }).detach();
}

TTrdInternetCheckConnection::~TTrdInternetCheckConnection() {
    Stop();
}

void TTrdInternetCheckConnection::Stop() {
    std::lock_guard<std::mutex> lock(state_->mutex);
    state_->stop = true;
    state_->changed.notify_all();
}

bool TTrdInternetCheckConnection::WaitUntilEnded(int timeoutMs) const {
    std::unique_lock<std::mutex> lock(state_->mutex);
    return state_->changed.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                                    [&] { return state_->ended; });
}

}  // namespace service
