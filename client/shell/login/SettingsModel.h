// The settings dialog's values, loaded from and saved to section BizAgent.
#pragma once

#include <string>

namespace shell {

struct TSetupValues {
    std::string AreaCode;
    std::string LocalTelLength;  // as shown in the edit
    bool ExtensionLine = false;  // "分机" chosen, else "直线"
    std::string ExtNoLen;        // as shown in the edit
    std::string PrefixDTMF;
    std::string PrefixCID;
    bool PopupCallout = false;
    bool AutoLogin = false;
    bool EnableLog = true;

    // The three extension-only controls are enabled exactly while "分机" is chosen.
    bool ExtensionControlsEnabled() const { return ExtensionLine; }
};

// LoadSettings: the dialog's own defaults for missing keys.
TSetupValues LoadSetupValues();

struct TSetupSaveResult {
    bool saved = false;  // every step ran: the dialog closes
    std::string error;   // shown when saving stopped
};

// Writes the keys in the dialog's order. A local-number length that is no
// integer stops after AreaCode with an error; an extension length that is no
// integer skips ExtNoLen alone.
TSetupSaveResult SaveSetupValues(const TSetupValues& values);

}  // namespace shell
