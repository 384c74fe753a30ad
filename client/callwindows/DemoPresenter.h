// The phone simulator without its widgets: simulated rings with the caller's
// number, answering and hanging up, and the outgoing tab's keys.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "client/callwindows/IPhoneLine.h"
#include "platform/Clock.h"
#include "platform/PeriodicTimer.h"

namespace callwindows {

class DemoPresenter {
  public:
    static constexpr int kNumberDelayMs = 550;
    static constexpr int kTickMs = 100;
    static constexpr int kRingingMs = 30000;
    static constexpr int kRingEveryMs = 5000;

    // numberDelay runs once per ring, 550 ms after it; ringTimer is the 100 ms timer.
    DemoPresenter(IPhoneLine& line, const platform::Clock& clock,
                  std::unique_ptr<platform::PeriodicTimer> ringTimer,
                  std::unique_ptr<platform::PeriodicTimer> numberDelay,
                  std::function<void(const std::string&)> showError = nullptr);
    ~DemoPresenter();

    // Creation: the agent's number must be a decimal integer for the line to start.
    void Start(const std::string& agentNumber);

    // The incoming tab.
    void Ring(const std::string& number);  // "响铃"
    void Answer();                         // "接听"
    void HangUpIncoming();                 // "挂机"
    // The outgoing tab.
    void OffHook();  // "摘机"
    void Key(const std::string& caption);
    void HangUpOutgoing();  // "挂机"

    const std::string& ringTime() const { return ringTime_; }  // lbTmRing
    bool ringing() const;
    bool numberPending() const { return pendingNumber_.has_value(); }

    std::function<void()> OnChanged;

  private:
    void Changed();
    void SendPendingNumber();
    void RingTick();
    void StopRinging();
    std::int64_t NowMs() const { return clock_.now().toMsecs(); }

    IPhoneLine& line_;
    const platform::Clock& clock_;
    std::unique_ptr<platform::PeriodicTimer> ringTimer_;
    std::unique_ptr<platform::PeriodicTimer> numberDelay_;
    std::function<void(const std::string&)> showError_;
    std::optional<std::string> pendingNumber_;
    std::string ringTime_ = "00";
    std::int64_t ringStart_ = 0;
    std::optional<std::int64_t> lastRing_;  // none at first: the first tick rings
};

}  // namespace callwindows
