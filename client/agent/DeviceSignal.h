// What an event of the device library's callback means to the agent.
#pragma once

#include "client/agent/LineStates.h"

namespace agent {

struct TDeviceSignal {
    enum class Kind {
        Line,          // a line signal: `input` of the line state machine
        DeviceStatus,  // handled before the line states
        Ignored,       // known events the agent has no use for
        Unknown,
    };
    Kind kind = Kind::Unknown;
    TLineInput input = TLineInput::Ring;
};

// The signal of a VD_EVT_* event code.
TDeviceSignal DeviceSignalOf(int vdEvent);

}  // namespace agent
