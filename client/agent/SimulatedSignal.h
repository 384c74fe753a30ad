// The line signals of the phone simulator (the kinds of "sim KIND TEXT").
#pragma once

namespace agent {

enum class TSimulatedSignal : int {
    HideWarn = 0,
    OnHook = 1,
    CallerId = 2,
    Ring = 3,
    Number = 4,  // the caller's number after the first ring
    OffHook = 5,
    Digit = 6,
};

}  // namespace agent
