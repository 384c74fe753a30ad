/*
 * Moves the settings dialog's values between its edits and the settings table. LoadSetupValues
 * reads each key, turning the numeric lengths into text and the flags into booleans.
 * SaveSetupValues writes them back in a fixed order, parsing the two length edits as 32-bit
 * integers on the way.
 */
#include "client/shell/login/SettingsModel.h"

#include <optional>

#include "client/core/SettingsTable.h"
#include "client/core/TxtLog.h"
#include "platform/Text.h"

namespace shell {

using core::LogWarn;
namespace settings = core::settings;

namespace {

// Trims the text, parses it as 64-bit and rejects anything outside int range. For example, "  12 "
// gives 12, while "3000000000" or "abc" gives nullopt.
std::optional<int> ParseInteger(const std::string& text) {
    const auto v = platform::ParseInt64(platform::Trim(text));
    if (!v || *v < INT32_MIN || *v > INT32_MAX)
        return std::nullopt;
    return static_cast<int>(*v);
}

}  // namespace

TSetupValues LoadSetupValues() {
    TSetupValues v;
    v.AreaCode = settings::kAreaCodeInDialog.Read();
    v.LocalTelLength = std::to_string(settings::kLocalTelLengthInDialog.Read());
    v.ExtensionLine = settings::kLineTypeInDialog.Read() != 0;
    v.ExtNoLen = std::to_string(settings::kExtNoLenInDialog.Read());
    v.PrefixDTMF = settings::kPrefixDTMFInDialog.Read();
    v.PrefixCID = settings::kPrefixCIDInDialog.Read();
    v.PopupCallout = settings::kPopupCalloutInDialog.Read() != 0;
    // Only a stored 1 turns AutoLogin on, whereas the other flags here treat any nonzero value as
    // on.
    v.AutoLogin = settings::kAutoLoginInDialog.Read() == 1;
    v.EnableLog = settings::kEnableLogInDialog.Read() != 0;
    return v;
}

TSetupSaveResult SaveSetupValues(const TSetupValues& v) {
    settings::kAreaCodeInDialog.Write(v.AreaCode);
    const auto localLength = ParseInteger(v.LocalTelLength);
    // AreaCode is already written by now, so a bad local length leaves that one key changed and
    // returns with saved still false.
    if (!localLength) {
        TSetupSaveResult r;
        r.error = "本地固话长度 '" + v.LocalTelLength + "' 不是有效的整数。";
        LogWarn("保存设置: " + r.error);
        return r;
    }
    settings::kLocalTelLengthInDialog.Write(*localLength);
    settings::kPrefixDTMFInDialog.Write(platform::Trim(v.PrefixDTMF));
    settings::kLineTypeInDialog.Write(v.ExtensionLine ? 1 : 0);
    settings::kPrefixCIDInDialog.Write(platform::Trim(v.PrefixCID));
    // An unparsable extension length leaves the stored value as it was, and saving carries on.
    if (const auto extLength = ParseInteger(v.ExtNoLen))
        settings::kExtNoLenInDialog.Write(*extLength);
    settings::kPopupCalloutInDialog.Write(v.PopupCallout ? 1 : 0);
    settings::kAutoLoginInDialog.Write(v.AutoLogin ? 1 : 0);
    settings::kEnableLogInDialog.Write(v.EnableLog ? 1 : 0);
    return {true, {}};
}

}  // namespace shell
