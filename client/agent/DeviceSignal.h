// What an event of the device library's callback means to the agent.
#pragma once

enum class TDeviceSignal {
    Ring,
    CallerId,
    OffHook,
    OnHook,
    Digit,
    DeviceStatus,  // handled before the line states
    Ignored,       // known events the agent has no use for
    Unknown,
};

// The signal of a VD_EVT_* event code.
TDeviceSignal DeviceSignalOf(int vdEvent);
