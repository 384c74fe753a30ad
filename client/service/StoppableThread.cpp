/*
 * Runs one body on a thread that sleeps through WaitFor and is released early by Wake or by a stop
 * request. Both are signalled through one mutex and condition variable.
 */
#include "client/service/StoppableThread.h"

#include <chrono>

namespace service {

TStoppableThread::~TStoppableThread() {
    StopAndJoin();
}

void TStoppableThread::Start(std::function<void()> body) {
    thread_ = std::thread(std::move(body));
}

void TStoppableThread::RequestStop() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stop_ = true;
    }
    cv_.notify_all();
}

bool TStoppableThread::StopRequested() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return stop_;
}

bool TStoppableThread::WaitFor(int ms) {
    std::unique_lock<std::mutex> lock(mutex_);
    cv_.wait_for(lock, std::chrono::milliseconds(ms), [this] { return stop_ || woken_; });
    // Clearing the flag lets one Wake end exactly one wait, either the current one or the next.
    woken_ = false;
    return stop_;
}

void TStoppableThread::Wake() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        woken_ = true;
    }
    cv_.notify_all();
}

void TStoppableThread::StopAndJoin() {
    RequestStop();
    if (thread_.joinable())
        thread_.join();
}

}  // namespace service
