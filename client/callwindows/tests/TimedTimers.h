// Timers that tick by a fake clock: moving the clock on runs every tick that
// falls due on the way, each at its own interval.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/Clock.h"
#include "platform/PeriodicTimer.h"

class TimedTimers {
  public:
    explicit TimedTimers(platform::FakeClock& clock) : clock_(clock) {}
    ~TimedTimers();
    TimedTimers(const TimedTimers&) = delete;
    TimedTimers& operator=(const TimedTimers&) = delete;

    std::unique_ptr<platform::PeriodicTimer> Make();
    // Moves the clock on by `ms` in steps of `step` ms, ticking what falls due.
    void Advance(int ms, int step = 10);
    platform::FakeClock& clock() { return clock_; }

  private:
    class Timer;
    platform::FakeClock& clock_;
    std::vector<Timer*> timers_;
};
