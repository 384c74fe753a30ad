// The notification window of a headless agent: nothing to show, but a real
// message target on the user-interface thread for the workers' messages.
#pragma once

#include "client/agent/ICallNotifier.h"

namespace shell {

class HeadlessNotifierFactory : public agent::ICallNotifierFactory {
  public:
    explicit HeadlessNotifierFactory(platform::MessageLoop& loop) : loop_(loop) {}
    std::unique_ptr<agent::ICallNotifier> CreateNotifier(
        std::function<void(platform::Message&)> onTrdMsg) override;

  private:
    platform::MessageLoop& loop_;
};

}  // namespace shell
