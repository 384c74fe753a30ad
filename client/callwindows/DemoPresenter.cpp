/*
 * Drives a simulated phone line through IPhoneLine signals. A ring sends Ring at once and the
 * caller's number 550 ms later through numberDelay_; the number starts the 100 ms ringTimer_,
 * which repeats Ring every 5 seconds and shows the elapsed seconds for up to 30 seconds. Answering
 * or hanging up the incoming call stops both timers and drops a number still pending.
 */
#include "client/callwindows/DemoPresenter.h"

#include "client/core/TxtLog.h"
#include "platform/Text.h"

using agent::TSimulatedSignal;

namespace callwindows {

using core::LogWarn;

DemoPresenter::DemoPresenter(IPhoneLine& line, const platform::Clock& clock,
                             std::unique_ptr<platform::PeriodicTimer> ringTimer,
                             std::unique_ptr<platform::PeriodicTimer> numberDelay,
                             std::function<void(const std::string&)> showError)
    : line_(line),
      clock_(clock),
      ringTimer_(std::move(ringTimer)),
      numberDelay_(std::move(numberDelay)),
      showError_(std::move(showError)) {}

// Both timer callbacks capture this.
DemoPresenter::~DemoPresenter() {
    ringTimer_->stop();
    numberDelay_->stop();
}

void DemoPresenter::Changed() {
    if (OnChanged)
        OnChanged();
}

void DemoPresenter::Start(const std::string& agentNumber) {
    const auto value = platform::ParseInt64(agentNumber);
    // The text must parse and its value must lie within the 32-bit range.
    if (!value || *value < INT32_MIN || *value > INT32_MAX) {
        const std::string text =
            "'" + platform::SanitizeUtf8(agentNumber) + "' is not a valid integer value";
        LogWarn("模拟: the simulated line is not started: " + text);
        if (showError_)
            showError_(text);
        return;
    }
    line_.StartDemo();
}

bool DemoPresenter::ringing() const {
    return ringTimer_->isActive() && NowMs() - ringStart_ < kRingingMs + 1;
}

void DemoPresenter::Ring(const std::string& number) {
    line_.SimulateEvent(TSimulatedSignal::Ring, std::string());
    // The number follows the ring after a pause, as on a real line.
    pendingNumber_ = number;
    numberDelay_->start(kNumberDelayMs, [this] { SendPendingNumber(); });
    Changed();
}

void DemoPresenter::SendPendingNumber() {
    // Stopping first makes the repeating timer fire once per ring.
    numberDelay_->stop();
    if (!pendingNumber_)
        return;
    const std::string number = std::move(*pendingNumber_);
    pendingNumber_.reset();
    line_.SimulateEvent(TSimulatedSignal::Number, number);
    ringStart_ = NowMs();
    ringTimer_->start(kTickMs, [this] { RingTick(); });
    Changed();
}

void DemoPresenter::RingTick() {
    const std::int64_t now = NowMs();
    const std::int64_t elapsed = now - ringStart_;
    // Outside the 30-second window a tick changes nothing, so ringing() turns false while the
    // timer still runs.
    if (elapsed < 0 || elapsed >= kRingingMs + 1)
        return;
    // Whole seconds: elapsed 12,345 ms shows "12".
    ringTime_ = std::to_string(elapsed / 1000);
    // lastRing_ is kept across rings, so a later ring's first tick rings only when more than 5000
    // ms have passed since the previous tick ring.
    if (!lastRing_ || now - *lastRing_ > kRingEveryMs) {
        line_.SimulateEvent(TSimulatedSignal::Ring, std::string());
        lastRing_ = now;
    }
    Changed();
}

void DemoPresenter::StopRinging() {
    // A number still waiting for its pause belongs to the ring that ends now.
    numberDelay_->stop();
    pendingNumber_.reset();
    ringTimer_->stop();
    // No redraw here; Answer and HangUpIncoming call Changed after sending their signal.
    ringTime_ = "00";
}

void DemoPresenter::Answer() {
    StopRinging();
    line_.SimulateEvent(TSimulatedSignal::OffHook, std::string());
    Changed();
}

void DemoPresenter::HangUpIncoming() {
    StopRinging();
    line_.SimulateEvent(TSimulatedSignal::OnHook, std::string());
    Changed();
}

void DemoPresenter::OffHook() {
    line_.SimulateEvent(TSimulatedSignal::OffHook, std::string());
}

void DemoPresenter::Key(const std::string& caption) {
    line_.SimulateEvent(TSimulatedSignal::Digit, caption);
}

void DemoPresenter::HangUpOutgoing() {
    line_.SimulateEvent(TSimulatedSignal::OnHook, std::string());
}

}  // namespace callwindows
