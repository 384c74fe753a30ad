// Dialling from the screen: tones through the device, digits into the line.
#include "client/agent/DeviceLibrary.h"
#include "client/agent/LineInput.h"
#include "client/agent/TRodiZerad.h"
#include "client/core/TxtLog.h"

namespace agent {

using core::LogMsg;
using core::LogWarn;

bool TRodiZerad::IsOffHook() const {
    // Four states count as off-hook: lifted, dialling outside, dialling an extension and talking.
    return line_.State() == TLineState::OffHook || line_.State() == TLineState::DialOutside ||
           line_.State() == TLineState::DialExtension || line_.State() == TLineState::Talking;
}

// Returns the number of tones sent, or -1 when none were sent. The whole string is checked before
// any tone goes out, so "12a" sends nothing. In demo mode no device is needed and the digits are
// still dispatched. If the device refuses the third tone of "123", the result is 2.
int TRodiZerad::SendDigits(const std::string& digits) {
    for (char c : digits) {
        if (!IsDtmfDigit(std::string_view(&c, 1))) {
            std::string note;
            // The refused string may contain unprintable bytes, so it is cleaned before it is
            // logged.
            LogWarn("SendDigits: refused \"" + CleanLineText(digits, note) +
                    "\": not a DTMF digit");
            return -1;
        }
    }
    if (!IsOffHook()) {
        LogWarn("SendDigits: refused \"" + digits + "\": the line is on-hook");
        return -1;
    }
    VD_SendDTMF_t send =
        device_library::IsLoaded() ? device_library::Functions().SendDTMF : nullptr;
    if (!send && !demoMode_) {
        LogWarn("SendDigits: refused \"" + digits + "\": no device to send with");
        return -1;
    }
    int sent = 0;
    for (char c : digits) {
        // In demo mode the device is skipped, but the digit still counts and still reaches the
        // line.
        if (send && !demoMode_) {
            const int16_t result = send(channel_, static_cast<unsigned char>(c));
            if (result < 0) {
                LogWarn("SendDigits: the device refused the tone " + std::string(1, c) + " (" +
                        std::to_string(result) + "), " + std::to_string(sent) + " of " +
                        std::to_string(digits.size()) + " sent");
                return sent == 0 ? -1 : sent;
            }
        }
        ++sent;
        LogMsg("SendDigits: " + std::string(1, c));
        line_.Dispatch(TLineInput::Digit, std::string(1, c));
        if (!IsOffHook())
            break;  // a handler hung up
    }
    return sent;
}

}  // namespace agent
