// Makes the real notification window for the agent.
#pragma once

#include <functional>
#include <memory>

#include "client/agent/ICallNotifier.h"
#include "platform/Clock.h"
#include "platform/MessageTarget.h"
#include "platform/PeriodicTimer.h"

namespace callwindows {

class TfmWarnFactory : public agent::ICallNotifierFactory {
  public:
    // The window's message target runs on `loop` (the user-interface thread's);
    // clock and timers default to the process clock and Qt timers.
    explicit TfmWarnFactory(
        platform::MessageLoop& loop, const platform::Clock* clock = nullptr,
        std::function<std::unique_ptr<platform::PeriodicTimer>()> createTimer = nullptr);
    std::unique_ptr<agent::ICallNotifier> CreateNotifier(
        std::function<void(platform::Message&)> onTrdMsg) override;

  private:
    platform::MessageLoop& loop_;
    const platform::Clock* clock_;
    std::function<std::unique_ptr<platform::PeriodicTimer>()> createTimer_;
};

}  // namespace callwindows
