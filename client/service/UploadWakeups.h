// Wakes the upload workers that wait before retrying a failed record, so that
// they try again at once: when the connectivity monitor sees the network come
// back, or when another request to the service has gone through.
#pragma once

#include <functional>

namespace service {

// Registers `wake` for as long as the object lives; `wake` runs on the thread
// that calls WakeUploadWorkers and must only signal.
class TUploadWakeup {
  public:
    explicit TUploadWakeup(std::function<void()> wake);
    ~TUploadWakeup();  // after it returns, `wake` is not running and never runs again
    TUploadWakeup(const TUploadWakeup&) = delete;
    TUploadWakeup& operator=(const TUploadWakeup&) = delete;

    // Wakes every other registered worker.
    void WakeOthers() const;

  private:
    int id_;
};

// Wakes every registered worker.
void WakeUploadWorkers();

}  // namespace service
