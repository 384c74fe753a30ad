/*
 * Drives a call through the line states by dispatching device inputs to the current state and
 * calling the matching steps_ actions. Enter sets the new state and then dispatches Entered to it,
 * so entry actions run in the new state and may chain into further Enter calls within one input.
 * Inputs a state does not handle are dropped.
 */
#include "client/agent/LineStateMachine.h"

namespace agent {

void TLineStateMachine::Enter(TLineState state, const std::string& text) {
    state_ = state;
    Dispatch(TLineInput::Entered, text);
}

// HungUp runs before Idle is entered, so Idle's entry reset comes after the hang-up step.
void TLineStateMachine::HangUp() {
    steps_.HungUp();
    Enter(TLineState::Idle);
}

void TLineStateMachine::Dispatch(TLineInput input, const std::string& text) {
    switch (state_) {
        case TLineState::WaitDevice:
            if (input == TLineInput::Entered) {
                steps_.WaitForDevice();
            } else if (input == TLineInput::DeviceReady) {
                Enter(TLineState::Idle);
            } else if (input == TLineInput::Timeout) {
                steps_.ReportNoDevice();
                Enter(TLineState::WaitDevice);
            }
            break;

        case TLineState::Idle:
            if (input == TLineInput::Entered) {
                steps_.NewCallReset();
            } else if (input == TLineInput::Ring) {
                Enter(TLineState::Ringing);
            } else if (input == TLineInput::CallerId) {
                // Only this path carries the caller text into the new state; a Ring enters Ringing
                // with an empty text.
                Enter(TLineState::CallerIdFirst, text);
            } else if (input == TLineInput::OffHook) {
                Enter(TLineState::OffHook);
            }
            break;

        case TLineState::CallerIdFirst:
            if (input == TLineInput::Entered) {
                steps_.FirstCallerId(text);
            } else if (input == TLineInput::Ring) {
                Enter(TLineState::Ringing);
            } else if (input == TLineInput::Timeout) {
                steps_.MissedCall();
                Enter(TLineState::Idle);
            }
            break;

        case TLineState::Ringing:
            if (input == TLineInput::Entered) {
                steps_.FirstRing();
            } else if (input == TLineInput::Ring) {
                steps_.NextRing();
            } else if (input == TLineInput::CallerId) {
                steps_.LaterCallerId(text);
            } else if (input == TLineInput::OffHook) {
                Enter(TLineState::Talking);
            } else if (input == TLineInput::OnHook || input == TLineInput::Timeout) {
                steps_.MissedCall();
                Enter(TLineState::Idle);
            }
            break;

        case TLineState::OffHook:
            if (input == TLineInput::Entered) {
                // When Lifted returns true the machine goes straight on to DialOutside within the
                // same input; otherwise it waits for a digit or OnHook.
                if (steps_.Lifted())
                    Enter(TLineState::DialOutside);
            } else if (input == TLineInput::Digit) {
                if (steps_.IsOutsideLinePrefix(text)) {
                    steps_.DigitDialled(text);
                    Enter(TLineState::DialOutside);
                } else {
                    Enter(TLineState::DialExtension, text);
                }
            } else if (input == TLineInput::OnHook) {
                HangUp();
            }
            break;

        case TLineState::DialOutside:
            // A digit that OutsideDigit rejects leaves the state unchanged, while a timeout ends
            // dialling with the digits gathered so far.
            if ((input == TLineInput::Digit && steps_.OutsideDigit(text)) ||
                input == TLineInput::Timeout) {
                steps_.DialComplete();
                Enter(TLineState::Talking);
            } else if (input == TLineInput::OnHook) {
                HangUp();
            }
            break;

        case TLineState::DialExtension:
            if (input == TLineInput::Entered) {
                // The digit that led into DialExtension arrives as Entered text and is
                // re-dispatched as a Digit, so ExtensionDigit counts it like any later digit.
                Dispatch(TLineInput::Digit, text);
            } else if (input == TLineInput::Digit) {
                if (steps_.ExtensionDigit(text)) {
                    steps_.ExtensionComplete();
                    Enter(TLineState::Talking);
                }
            } else if (input == TLineInput::OnHook) {
                HangUp();
            }
            break;

        case TLineState::Talking:
            if (input == TLineInput::Entered) {
                steps_.TalkStarted();
            } else if (input == TLineInput::Digit) {
                steps_.DigitDialled(text);
            } else if (input == TLineInput::OnHook) {
                // TalkEnded runs before HangUp, so the call is finished before HungUp and the Idle
                // reset.
                steps_.TalkEnded();
                HangUp();
            }
            break;
    }
}

}  // namespace agent
