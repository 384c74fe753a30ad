#include "client/shell/startup/ProgramOptions.h"

TProgramOptions ParseProgramOptions(const std::vector<std::string>& args) {
    TProgramOptions o;
    for (std::size_t i = 1; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--help" || a == "-h") {
            o.help = true;
        } else if (a == "--version" || a == "-V") {
            o.version = true;
        } else if (a == "-platform" || a == "-display" || a == "-style") {
            ++i;  // Qt's option with its value
        } else if (!a.empty() && a[0] == '-') {
            o.error = "unknown option " + a;
        }
    }
    return o;
}

std::string UsageText() {
    return "Usage: quorvel [--help] [--version]\n"
           "The desktop client of the Quorvel call-centre service.\n"
           "\n"
           "  -h, --help     show this help and exit\n"
           "  -V, --version  show the version and exit\n"
           "\n"
           "Settings live in RodiZerad.ini in the Quorvel folder of the documents folder.\n"
           "A second start brings the running client forward and exits.\n";
}

std::string ChooseQtPlatform(const char* waylandDisplay, const char* x11Display,
                             const char* userChoice) {
    if (userChoice && *userChoice)
        return std::string();
    if (waylandDisplay && *waylandDisplay && x11Display && *x11Display)
        return "xcb";
    return std::string();
}

bool MustDisableBrowserSandbox(unsigned effectiveUid, const char* alreadyDisabled) {
    return effectiveUid == 0 && !(alreadyDisabled && *alreadyDisabled);
}
