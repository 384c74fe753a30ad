/*
 * Gives the agent notifiers that show nothing but each own a real MessageTarget on the given loop,
 * so messages sent to MessageHandle reach onTrdMsg on that loop. Each CreateNotifier call makes a
 * new notifier with its own target.
 */
#include "client/shell/startup/HeadlessNotifier.h"

#include "client/agent/SilentCallNotifier.h"

using agent::ICallNotifier;
using agent::SilentCallNotifier;

namespace shell {

namespace {

// Shows nothing; only the message target is real.
class HeadlessNotifier : public SilentCallNotifier {
  public:
    HeadlessNotifier(platform::MessageLoop& loop, std::function<void(platform::Message&)> onTrdMsg)
        : target_(loop, std::move(onTrdMsg)) {}
    // The handle is target_'s, so it stays valid only as long as this notifier lives.
    platform::TargetHandle MessageHandle() const override { return target_.handle(); }

  private:
    platform::MessageTarget target_;
};

}  // namespace

std::unique_ptr<ICallNotifier> HeadlessNotifierFactory::CreateNotifier(
    std::function<void(platform::Message&)> onTrdMsg) {
    return std::make_unique<HeadlessNotifier>(loop_, std::move(onTrdMsg));
}

}  // namespace shell
