// The vocabulary of the line state machine: its states and its inputs.
#pragma once

namespace agent {

enum class TLineState : int {
    WaitDevice = -1,
    Idle = 0,
    CallerIdFirst = 1,
    Ringing = 2,
    OffHook = 3,
    DialOutside = 4,
    DialExtension = 5,
    Talking = 6,
};

// The line signals of the device or the simulator, and the agent's own inputs.
enum class TLineInput {
    Ring,
    CallerId,
    OffHook,
    OnHook,
    Digit,
    Entered,      // a state was entered
    DeviceReady,  // the box reported in
    Timeout,      // the state timer expired
};

}  // namespace agent
