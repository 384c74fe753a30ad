#include "client/shell/login/SettingsModel.h"

#include <optional>

#include "client/shell/Configuration.h"
#include "client/shell/TxtLog.h"
#include "platform/Text.h"

namespace {

std::optional<int> ParseInteger(const std::string& text) {
    const auto v = platform::ParseInt64(platform::Trim(text));
    if (!v || *v < INT32_MIN || *v > INT32_MAX)
        return std::nullopt;
    return static_cast<int>(*v);
}

}  // namespace

TSetupValues LoadSetupValues() {
    TSetupValues v;
    v.AreaCode = IniReadString(kSectionBizAgent, "AreaCode", "");
    v.LocalTelLength = std::to_string(IniReadInteger(kSectionBizAgent, "LocalTelLength", 8));
    v.ExtensionLine = IniReadInteger(kSectionBizAgent, "LineType", 0) != 0;
    v.ExtNoLen = std::to_string(IniReadInteger(kSectionBizAgent, "ExtNoLen", 3));
    v.PrefixDTMF = IniReadString(kSectionBizAgent, "PrefixDTMF", "9");
    v.PrefixCID = IniReadString(kSectionBizAgent, "PrefixCID", "9");
    v.PopupCallout = IniReadInteger(kSectionBizAgent, "PopupCallout", 0) != 0;
    v.AutoLogin = IniReadInteger(kSectionBizAgent, "AutoLogin", 0) == 1;
    v.EnableLog = IniReadInteger(kSectionBizAgent, "EnableLog", 1) != 0;
    return v;
}

TSetupSaveResult SaveSetupValues(const TSetupValues& v) {
    IniWriteString(kSectionBizAgent, "AreaCode", v.AreaCode);
    const auto localLength = ParseInteger(v.LocalTelLength);
    if (!localLength) {
        TSetupSaveResult r;
        r.error = "本地固话长度 '" + v.LocalTelLength + "' 不是有效的整数。";
        LogWarn("保存设置: " + r.error);
        return r;
    }
    IniWriteInteger(kSectionBizAgent, "LocalTelLength", *localLength);
    IniWriteString(kSectionBizAgent, "PrefixDTMF", platform::Trim(v.PrefixDTMF));
    IniWriteInteger(kSectionBizAgent, "LineType", v.ExtensionLine ? 1 : 0);
    IniWriteString(kSectionBizAgent, "PrefixCID", platform::Trim(v.PrefixCID));
    if (const auto extLength = ParseInteger(v.ExtNoLen))
        IniWriteInteger(kSectionBizAgent, "ExtNoLen", *extLength);
    IniWriteInteger(kSectionBizAgent, "PopupCallout", v.PopupCallout ? 1 : 0);
    IniWriteInteger(kSectionBizAgent, "AutoLogin", v.AutoLogin ? 1 : 0);
    IniWriteInteger(kSectionBizAgent, "EnableLog", v.EnableLog ? 1 : 0);
    return {true, {}};
}
