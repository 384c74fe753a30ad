/*
 * Sorts the device library's VD_EVT_* codes into line inputs for the state machine, device status
 * events, events deliberately ignored, and unknown codes. Only the five line events fill `input`,
 * while the other kinds keep its default Ring, which callers should ignore.
 */
#include "client/agent/DeviceSignal.h"

#include "device/interface/VdInterface.h"

namespace agent {

TDeviceSignal DeviceSignalOf(int vdEvent) {
    using Kind = TDeviceSignal::Kind;
    switch (vdEvent) {
        case VD_EVT_RING:
            return {Kind::Line, TLineInput::Ring};
        case VD_EVT_CALLER_ID:
            return {Kind::Line, TLineInput::CallerId};
        case VD_EVT_OFF_HOOK:
            return {Kind::Line, TLineInput::OffHook};
        case VD_EVT_ON_HOOK:
            return {Kind::Line, TLineInput::OnHook};
        case VD_EVT_DTMF:
            return {Kind::Line, TLineInput::Digit};
        case VD_EVT_DEVICE_STATUS:
            return {Kind::DeviceStatus};
        case VD_EVT_IDLE:
        case VD_EVT_VENDOR_25:
        case VD_EVT_VENDOR_28:
        case VD_EVT_HANGUP_STATE4:
        case VD_EVT_VENDOR_13:
            return {Kind::Ignored};
        default:
            return {Kind::Unknown};
    }
}

}  // namespace agent
