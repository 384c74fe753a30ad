// One client per desktop user: a Unix domain socket named after the marker in
// the runtime folder, guarded by a lock file held for the life of the process.
//
// The first start holds the lock and listens; a later start connects, asks the
// first one to restore and show its main window (or hands it a number to
// dial), and learns that it must end.
// The lock makes the test atomic, and a socket left by a dead process is
// replaced, because the kernel drops a dead process's lock.
#pragma once

#include <atomic>
#include <functional>
#include <string>
#include <thread>

#include "platform/MessageTarget.h"

namespace platform {

inline constexpr char kSingleInstanceMarker[] = "{2C04F70A-A0E1-4501-8CBE-87338EE26805}";

// The folder of the marker: $XDG_RUNTIME_DIR, else a folder of the user's own
// in the temp folder ("quorvel-<uid>", created 0700).
std::string SingleInstanceFolder();

class TSingleInstance {
  public:
    enum class Outcome {
        First,         // this process is the client; it listens for later starts
        OtherRunning,  // another client runs and was asked to come forward
        Unguarded,     // the marker could not be made: run without the guard
    };

    explicit TSingleInstance(std::string folder = SingleInstanceFolder());
    ~TSingleInstance();  // stops listening and removes the socket when first
    TSingleInstance(const TSingleInstance&) = delete;
    TSingleInstance& operator=(const TSingleInstance&) = delete;

    // The single-instance test. A running client that does not answer within
    // waitMs still counts as running (see answered()). With `dialNumber` a
    // later start hands that number over instead of asking for the main window.
    Outcome Claim(int waitMs = 1000, const std::string& dialNumber = std::string());
    // After OtherRunning: whether the running client took the request.
    bool answered() const { return answered_; }

    // Why the guard is off (for the log, once there is one); empty otherwise.
    const std::string& problem() const { return problem_; }
    std::string socketPath() const;

    // After Claim() answered First: every later start posts `showMain` (with
    // wParam 0) to `target` on the listener's thread, or `dial` with the
    // number as a TextPayload when it hands one over.
    void Listen(TargetHandle target, unsigned showMain, unsigned dial = 0);

    // Longest number a later start may hand over, in bytes.
    static constexpr std::size_t kMaxDialNumber = 256;

  private:
    void Serve();

    std::string folder_;
    std::string problem_;
    int lockFd_ = -1;
    int listenFd_ = -1;
    int wakePipe_[2] = {-1, -1};
    std::thread listener_;
    std::atomic<TargetHandle> target_{0};
    unsigned showMain_ = 0;
    unsigned dial_ = 0;
    bool answered_ = false;
};

}  // namespace platform
