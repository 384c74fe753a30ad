// The dial pad and the phone simulator of the program, created on first use and
// kept for the rest of the process; the dial pad follows the line through the
// agent's events.
#pragma once

#include <memory>
#include <string>

#include "client/agent/TRodiZerad.h"
#include "client/webhost/WindowPlacement.h"

namespace callwindows {
class TfmCallout;
class TfmDemo;
}  // namespace callwindows

namespace shell {

class TCallWindows {
  public:
    explicit TCallWindows(agent::TRodiZerad& agent);
    ~TCallWindows();
    TCallWindows(const TCallWindows&) = delete;
    TCallWindows& operator=(const TCallWindows&) = delete;

    // The logo of the main window.
    void OpenDialPad();
    // A number from a page's telephone link or the desktop: the pad shows it and dials.
    void DialHandedOver(const std::string& number);
    // "电话模拟器": beside the main window, within the screen.
    void OpenPhoneSimulator(const webhost::TSimulatorAnchor& anchor);
    // Every agent event, after the main window handled it.
    void HandleAgentEvent(const agent::TAgentEvent& event);

  private:
    callwindows::TfmCallout& Pad();

    agent::TRodiZerad& agent_;
    std::unique_ptr<callwindows::TfmCallout> pad_;
    std::unique_ptr<callwindows::TfmDemo> simulator_;
};

}  // namespace shell
