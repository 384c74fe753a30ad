/*
 * Pad() is the only place the dial pad is built, so OpenDialPad and DialHandedOver share one
 * instance. The simulator is built on its first request in OpenPhoneSimulator. Agent events that
 * arrive before the pad exists are not kept anywhere, which is why Pad() copies the current hook
 * state when it creates the pad.
 */
#include "client/shell/startup/CallWindows.h"

#include "client/callwindows/windows/TfmCallout.h"
#include "client/callwindows/windows/TfmDemo.h"

using agent::TAgentEvent;
using agent::TRodiZerad;
using callwindows::TfmCallout;
using callwindows::TfmDemo;

namespace shell {

TCallWindows::TCallWindows(TRodiZerad& agent) : agent_(agent) {}

TCallWindows::~TCallWindows() = default;

TfmCallout& TCallWindows::Pad() {
    if (!pad_) {
        pad_ = std::make_unique<TfmCallout>(agent_);
        // The line may be off-hook already when the pad first opens.
        pad_->SetHook(agent_.IsOffHook());
    }
    return *pad_;
}

void TCallWindows::OpenDialPad() {
    Pad().ShowPad();
}

void TCallWindows::DialHandedOver(const std::string& number) {
    Pad().DialHandedOver(number);
}

void TCallWindows::OpenPhoneSimulator(const webhost::TSimulatorAnchor& anchor) {
    if (!simulator_)
        simulator_ = std::make_unique<TfmDemo>(agent_);
    // The width is read after the simulator exists, so the anchor can place the whole frame. The
    // window is moved before show so it appears in place.
    const webhost::TPoint at = anchor.For(simulator_->frameGeometry().width());
    simulator_->move(at.x, at.y);
    simulator_->show();
    simulator_->raise();
}

void TCallWindows::HandleAgentEvent(const TAgentEvent& event) {
    // The simulator never receives agent events from here.
    if (pad_)
        pad_->HandleAgentEvent(event);
}

}  // namespace shell
