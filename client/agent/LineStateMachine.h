// The line state machine: which step each input takes in each state. What a
// step does to the call (record, events, windows, journal) is the agent's.
#pragma once

#include <string>

#include "client/agent/LineStates.h"

namespace agent {

// The steps of the line, as the agent takes them.
class ILineSteps {
  public:
    virtual ~ILineSteps() = default;
    virtual void WaitForDevice() = 0;   // waiting for the box to report in
    virtual void ReportNoDevice() = 0;  // it did not in time
    virtual void NewCallReset() = 0;    // the line is idle: a new call may begin
    virtual void FirstCallerId(const std::string& number) = 0;  // a number before any ring
    virtual void FirstRing() = 0;
    virtual void NextRing() = 0;
    virtual void LaterCallerId(const std::string& number) = 0;  // a number while ringing
    virtual void MissedCall() = 0;
    // The handset was lifted for a call out; true on a direct line, where
    // every digit goes outside.
    virtual bool Lifted() = 0;
    // The first digit on an extension line: the one that takes an outside line.
    virtual bool IsOutsideLinePrefix(const std::string& digit) const = 0;
    virtual void DigitDialled(const std::string& digit) = 0;
    virtual void HungUp() = 0;
    // A digit of an outside number; true when the number is complete.
    virtual bool OutsideDigit(const std::string& digit) = 0;
    virtual void DialComplete() = 0;
    // A digit of an extension number; true when the number is complete.
    virtual bool ExtensionDigit(const std::string& digit) = 0;
    virtual void ExtensionComplete() = 0;
    virtual void TalkStarted() = 0;
    virtual void TalkEnded() = 0;
};

class TLineStateMachine {
  public:
    explicit TLineStateMachine(ILineSteps& steps) : steps_(steps) {}

    TLineState State() const { return state_; }
    // Enters the state; `text` goes with the Entered input.
    void Enter(TLineState state, const std::string& text = std::string());
    void Dispatch(TLineInput input, const std::string& text);

  private:
    void HangUp();

    ILineSteps& steps_;
    TLineState state_ = TLineState::Idle;
};

}  // namespace agent
