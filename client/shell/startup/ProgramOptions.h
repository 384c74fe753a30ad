// What the quorvel program decides before its application object exists:
// its command line, the display platform and the browser sandbox.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace shell {

struct TProgramOptions {
    bool help = false;
    bool version = false;
    // A number to dial: "tel:NUMBER", "callto:NUMBER" or "--dial NUMBER".
    std::optional<std::string> dial;
    std::string error;  // an unknown option or a number that cannot be handed over
};

// --help/-h, --version/-V and a number to dial; Qt's own options (-platform ...)
// pass through.
TProgramOptions ParseProgramOptions(const std::vector<std::string>& args);
std::string UsageText();

// The Qt platform to force, or empty to leave Qt's choice: on a Wayland session
// that also offers X11 (XWayland) the client runs on xcb, where it may place its
// windows and keep them on top, unless the user chose QT_QPA_PLATFORM.
std::string ChooseQtPlatform(const char* waylandDisplay, const char* x11Display,
                             const char* userChoice);

// Chromium refuses its sandbox as root: true when it must be turned off.
bool MustDisableBrowserSandbox(unsigned effectiveUid, const char* alreadyDisabled);

}  // namespace shell
