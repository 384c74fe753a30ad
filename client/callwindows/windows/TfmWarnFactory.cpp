/*
 * Makes one TfmWarn notification window per CreateNotifier call, all sharing the factory's message
 * loop and clock.
 */
#include "client/callwindows/windows/TfmWarnFactory.h"

#include "client/callwindows/windows/TfmWarn.h"

using agent::ICallNotifier;

namespace callwindows {

TfmWarnFactory::TfmWarnFactory(
    platform::MessageLoop& loop, const platform::Clock* clock,
    std::function<std::unique_ptr<platform::PeriodicTimer>()> createTimer)
    : loop_(loop), clock_(clock), createTimer_(std::move(createTimer)) {}

std::unique_ptr<ICallNotifier> TfmWarnFactory::CreateNotifier(
    std::function<void(platform::Message&)> onTrdMsg) {
    // Without createTimer_ the timer passed is null, and TfmWarn then makes its own Qt timer.
    return std::make_unique<TfmWarn>(loop_, std::move(onTrdMsg), clock_,
                                     createTimer_ ? createTimer_() : nullptr);
}

}  // namespace callwindows
