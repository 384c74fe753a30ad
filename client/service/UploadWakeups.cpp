/*
 * A process-wide registry maps ids to wake callbacks. Each TUploadWakeup adds its callback when
 * constructed and erases it when destroyed. WakeAllBut calls every other callback while holding
 * the registry's mutex.
 */
#include "client/service/UploadWakeups.h"

#include <map>
#include <mutex>

namespace service {

namespace {

struct Registry {
    std::mutex mutex;
    std::map<int, std::function<void()>> wakes;
    int nextId = 1;
};

Registry& Wakeups() {
    static Registry registry;
    return registry;
}

// Callbacks run under the lock, so the destructor's erase waits for any call in progress. Ids
// start at 1, so passing 0 wakes all.
void WakeAllBut(int except) {
    Registry& r = Wakeups();
    std::lock_guard<std::mutex> lock(r.mutex);
    for (const auto& [id, wake] : r.wakes)
        if (id != except)
            wake();
}

}  // namespace

TUploadWakeup::TUploadWakeup(std::function<void()> wake) {
    Registry& r = Wakeups();
    std::lock_guard<std::mutex> lock(r.mutex);
    id_ = r.nextId++;
    r.wakes.emplace(id_, std::move(wake));
}

TUploadWakeup::~TUploadWakeup() {
    Registry& r = Wakeups();
    std::lock_guard<std::mutex> lock(r.mutex);
    r.wakes.erase(id_);
}

void TUploadWakeup::WakeOthers() const {
    WakeAllBut(id_);
}

void WakeUploadWorkers() {
    WakeAllBut(0);
}

}  // namespace service
