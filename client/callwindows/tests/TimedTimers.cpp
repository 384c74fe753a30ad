/*
 * Periodic timers that run on a fake clock instead of real time. Make registers each timer in its
 * owner's list. A timer erases itself from that list when destroyed, and the owner's destructor
 * clears each timer's back pointer, so a timer that outlives its owner leaves it alone. Advance
 * moves the clock on in steps, and after each step runs the due ticks of every timer still
 * registered.
 */
#include "TimedTimers.h"

#include <algorithm>

class TimedTimers::Timer : public platform::PeriodicTimer {
  public:
    explicit Timer(TimedTimers& owner) : owner_(&owner) {}
    ~Timer() override {
        if (owner_)
            std::erase(owner_->timers_, this);
    }
    void start(int intervalMs, std::function<void()> onTick) override {
        // Intervals below 1 ms are raised to 1, so RunDue's loop always moves due_ forward and
        // ends.
        interval_ = std::max(intervalMs, 1);
        onTick_ = std::move(onTick);
        // The first tick falls due one full interval after start.
        due_ = owner_->clock_.now().toMsecs() + interval_;
        active_ = true;
    }
    void stop() override { active_ = false; }
    bool isActive() const override { return active_; }

    // Runs the ticks due by `now`; a tick may stop or restart the timer.
    void RunDue(std::int64_t now) {
        while (active_ && due_ <= now) {
            due_ += interval_;
            // Copies the callback before calling it, because a tick may call start again and
            // replace onTick_ while it runs.
            auto tick = onTick_;
            tick();
        }
    }
    TimedTimers* owner_;

  private:
    std::function<void()> onTick_;
    int interval_ = 1;
    std::int64_t due_ = 0;
    bool active_ = false;
};

TimedTimers::~TimedTimers() {
    for (Timer* t : timers_)
        t->owner_ = nullptr;
}

std::unique_ptr<platform::PeriodicTimer> TimedTimers::Make() {
    auto timer = std::make_unique<Timer>(*this);
    timers_.push_back(timer.get());
    return timer;
}

void TimedTimers::Advance(int ms, int step) {
    for (int done = 0; done < ms; done += step) {
        // The last step is cut short to land exactly on ms: Advance(25, 10) moves 10, 10, then 5.
        clock_.advance(std::min(step, ms - done));
        const std::int64_t now = clock_.now().toMsecs();
        // Loops over a copy and checks each timer is still registered, because a tick may destroy
        // timers and erase them from timers_. Such timers are skipped instead of touched.
        const std::vector<Timer*> snapshot = timers_;
        for (Timer* t : snapshot) {
            if (std::find(timers_.begin(), timers_.end(), t) != timers_.end())
                t->RunDue(now);
        }
    }
}
