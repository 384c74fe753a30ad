/*
 * Turns the command line into a TProgramOptions record, and answers two start-up questions from
 * environment values passed in as plain strings: the Qt platform to force and whether the browser
 * sandbox must be turned off. ParseProgramOptions walks the arguments once and sends every dial
 * link or --dial form through TakeNumber, which either stores the one number or writes an error.
 * Parsing does not stop at an error, so a later bad argument overwrites an earlier message and the
 * last problem found is the one reported.
 */
#include "client/shell/startup/ProgramOptions.h"

#include <algorithm>

#include "client/webhost/DialLink.h"
#include "platform/SingleInstance.h"

namespace shell {

namespace {

// Takes the number to dial, or says why it cannot be handed to the client.
void TakeNumber(TProgramOptions& o, const std::string& number, const std::string& given) {
    // A second number in any of the three forms is refused and named: "tel:1 --dial 2" keeps dial
    // at "1" and sets the error "only one number can be dialled (--dial)".
    if (o.dial) {
        o.error = "only one number can be dialled (" + given + ")";
    } else if (number.empty()) {
        o.error = "no number in " + given;
    } else if (number.size() > platform::TSingleInstance::kMaxDialNumber) {
        // Only the first 40 characters of the argument are echoed, so an overlong number cannot
        // flood the message.
        o.error = "the number is too long: " + given.substr(0, 40) + "...";
    } else if (std::any_of(number.begin(), number.end(), [](char c) {
                   // The cast makes bytes 0x80 and above count as printable, so UTF-8 text passes;
                   // only 0x00 to 0x1f and DEL are refused.
                   return static_cast<unsigned char>(c) < 0x20 || c == 0x7f;
               })) {
        o.error = "the number holds a control character";
    } else {
        o.dial = number;
    }
}

}  // namespace

TProgramOptions ParseProgramOptions(const std::vector<std::string>& args) {
    TProgramOptions o;
    // Index 0 is the program name. Arguments that are neither links nor start with '-' are skipped
    // without an error.
    for (std::size_t i = 1; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Links are tried first, so an argument that DialLinkNumber recognises never reaches the
        // option checks.
        if (const auto linked = webhost::DialLinkNumber(a)) {
            TakeNumber(o, *linked, a);
        } else if (a == "--dial") {
            if (i + 1 < args.size())
                TakeNumber(o, args[++i], "--dial");
            else
                o.error = "--dial needs a number";
        } else if (a.starts_with("--dial=")) {
            // Seven is the length of "--dial=": "--dial=10086" yields "10086", and "--dial=" alone
            // yields an empty number, reported as "no number in --dial=".
            TakeNumber(o, a.substr(7), a);
        } else if (a == "--help" || a == "-h") {
            o.help = true;
        } else if (a == "--version" || a == "-V") {
            o.version = true;
        } else if (a == "-platform" || a == "-display" || a == "-style") {
            // The value is skipped unread; when the option is the last argument, i passes the end
            // and the loop stops.
            ++i;  // Qt's option with its value
        } else if (!a.empty() && a[0] == '-') {
            o.error = "unknown option " + a;
        }
    }
    return o;
}

std::string UsageText() {
    return "Usage: quorvel [--help] [--version] [tel:NUMBER | callto:NUMBER | --dial NUMBER]\n"
           "The desktop client of the Quorvel call-centre service.\n"
           "\n"
           "  -h, --help       show this help and exit\n"
           "  -V, --version    show the version and exit\n"
           "  tel:NUMBER, callto:NUMBER, --dial NUMBER\n"
           "                   open the dial pad with NUMBER; it is dialled when the\n"
           "                   handset is lifted (at once when it is up)\n"
           "\n"
           "Settings live in RodiZerad.ini in the Quorvel folder of the documents folder.\n"
           "A second start brings the running client forward and exits; with a number it\n"
           "hands the number to the running client and exits. Without a running client\n"
           "the number waits for the sign-in.\n";
}

std::string ChooseQtPlatform(const char* waylandDisplay, const char* x11Display,
                             const char* userChoice) {
    // Any non-empty QT_QPA_PLATFORM wins, even in a session that offers both displays.
    if (userChoice && *userChoice)
        return std::string();
    // Both WAYLAND_DISPLAY and DISPLAY must be non-empty; Wayland alone or X11 alone leaves the
    // choice to Qt.
    if (waylandDisplay && *waylandDisplay && x11Display && *x11Display)
        return "xcb";
    return std::string();
}

bool MustDisableBrowserSandbox(unsigned effectiveUid, const char* alreadyDisabled) {
    // Only root gets true, and only when the variable is unset or empty: uid 0 with "1" already
    // set gives false, so the caller has nothing to set.
    return effectiveUid == 0 && !(alreadyDisabled && *alreadyDisabled);
}

}  // namespace shell
