#include "client/agent/DeviceSignal.h"

#include "device/interface/VdInterface.h"

TDeviceSignal DeviceSignalOf(int vdEvent) {
    switch (vdEvent) {
        case VD_EVT_RING:
            return TDeviceSignal::Ring;
        case VD_EVT_CALLER_ID:
            return TDeviceSignal::CallerId;
        case VD_EVT_OFF_HOOK:
            return TDeviceSignal::OffHook;
        case VD_EVT_ON_HOOK:
            return TDeviceSignal::OnHook;
        case VD_EVT_DTMF:
            return TDeviceSignal::Digit;
        case VD_EVT_DEVICE_STATUS:
            return TDeviceSignal::DeviceStatus;
        case VD_EVT_IDLE:
        case VD_EVT_VENDOR_25:
        case VD_EVT_VENDOR_28:
        case VD_EVT_HANGUP_STATE4:
        case VD_EVT_VENDOR_13:
            return TDeviceSignal::Ignored;
        default:
            return TDeviceSignal::Unknown;
    }
}
