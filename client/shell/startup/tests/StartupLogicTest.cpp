/*
 * Table-driven tests of the startup helpers: option parsing for help, version and unknown options;
 * a number to dial taken from tel: and callto: links or from --dial; the Qt platform choice when
 * Wayland and X11 displays are present; when a root user turns the browser sandbox off; and a
 * client composition that shuts down once. The option and platform tests check each case on its
 * own. The closing flag is process-wide, so the composition test resets it before and after it
 * runs.
 */
#include <gtest/gtest.h>

#include "client/service/WorkerShared.h"
#include "client/shell/startup/ClientComposition.h"
#include "client/shell/startup/ProgramOptions.h"
#include "platform/ManualMessageLoop.h"

using service::IsClosing;
using service::ResetClosingForTests;
using shell::ChooseQtPlatform;
using shell::MustDisableBrowserSandbox;
using shell::ParseProgramOptions;
using shell::TClientComposition;
using shell::TProgramOptions;
using shell::UsageText;

namespace {

// Each case holds the whole argument list, program name first. The last argument labels a failing
// check. "-platform xcb" is a Qt option and must pass without an error.
TEST(ProgramOptions, HelpVersionAndUnknownOptions) {
    struct Case {
        std::vector<std::string> args;
        bool help, version, error;
    } cases[] = {
        {{"quorvel"}, false, false, false},
        {{"quorvel", "--help"}, true, false, false},
        {{"quorvel", "-h"}, true, false, false},
        {{"quorvel", "--version"}, false, true, false},
        {{"quorvel", "-V"}, false, true, false},
        {{"quorvel", "-platform", "xcb"}, false, false, false},
        {{"quorvel", "--bogus"}, false, false, true},
    };
    for (const auto& c : cases) {
        const TProgramOptions o = ParseProgramOptions(c.args);
        EXPECT_EQ(o.help, c.help) << c.args.back();
        EXPECT_EQ(o.version, c.version) << c.args.back();
        EXPECT_EQ(!o.error.empty(), c.error) << c.args.back();
    }
}

// The cases cover percent-decoding (%20 becomes a space), an upper-case scheme, an optional "//"
// after callto:, and both --dial forms. Errors come from a missing or empty value, a second number
// (the first one is still kept), an encoded line feed, and a 300-digit number.
TEST(ProgramOptions, ANumberToDialFromALinkOrTheCommandLine) {
    struct Case {
        std::vector<std::string> args;
        const char* dial;  // nullptr: none
        bool error;
    } cases[] = {
        {{"quorvel", "tel:138-0013-8000"}, "138-0013-8000", false},
        {{"quorvel", "TEL:+86%20138%200013%208000"}, "+86 138 0013 8000", false},
        {{"quorvel", "callto:10086"}, "10086", false},
        {{"quorvel", "callto://+8613800138000"}, "+8613800138000", false},
        {{"quorvel", "--dial", "010 6234 5678"}, "010 6234 5678", false},
        {{"quorvel", "--dial=10086"}, "10086", false},
        {{"quorvel", "-platform", "xcb", "tel:10086"}, "10086", false},
        {{"quorvel", "--dial"}, nullptr, true},
        {{"quorvel", "tel:"}, nullptr, true},
        {{"quorvel", "--dial", ""}, nullptr, true},
        {{"quorvel", "tel:1", "callto:2"}, "1", true},
        {{"quorvel", "tel:1%0A2"}, nullptr, true},
        {{"quorvel", "--dial", std::string(300, '1')}, nullptr, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.back());
        const TProgramOptions o = ParseProgramOptions(c.args);
        // Presence is checked first; the value is compared only when both sides have one, so an
        // absent dial is never dereferenced.
        EXPECT_EQ(o.dial.has_value(), c.dial != nullptr);
        if (o.dial && c.dial) {
            EXPECT_EQ(*o.dial, c.dial);
        }
        EXPECT_EQ(!o.error.empty(), c.error) << o.error;
    }
    // The usage text must document the link form.
    EXPECT_NE(UsageText().find("tel:NUMBER"), std::string::npos);
}

// The arguments are the Wayland display, the X11 display and the user's own platform choice. xcb
// is chosen only when both displays exist and the user chose nothing (null or empty). An empty
// result leaves the choice to Qt.
TEST(ProgramOptions, WaylandWithXWaylandRunsOnXcbUnlessTheUserChose) {
    struct Case {
        const char *wayland, *x11, *user;
        std::string platform;
    } cases[] = {
        {"wayland-0", ":0", nullptr, "xcb"},
        {"wayland-0", ":0", "", "xcb"},
        {"wayland-0", ":0", "wayland", ""},
        {"wayland-0", nullptr, nullptr, ""},  // pure Wayland: Qt's own choice
        {nullptr, ":0", nullptr, ""},
        {nullptr, nullptr, nullptr, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ChooseQtPlatform(c.wayland, c.x11, c.user), c.platform);
}

// The first argument is the user id. Id 0 turns the sandbox off when the second value is null or
// empty, but not when it is "1". Id 1000 with no value keeps the sandbox.
TEST(ProgramOptions, RootTurnsTheBrowserSandboxOff) {
    EXPECT_TRUE(MustDisableBrowserSandbox(0, nullptr));
    EXPECT_TRUE(MustDisableBrowserSandbox(0, ""));
    EXPECT_FALSE(MustDisableBrowserSandbox(0, "1"));
    EXPECT_FALSE(MustDisableBrowserSandbox(1000, nullptr));
}

TEST(ClientComposition, ShutsDownInOrderOnce) {
    // Cleared first so that an earlier test's closing state does not leak in; cleared again at the
    // end for the tests that follow.
    ResetClosingForTests();
    platform::ManualMessageLoop loop;
    {
        TClientComposition c({&loop, [] { return std::make_unique<platform::ManualTimer>(); },
                              nullptr, "/nonexistent/", false});
        c.Agent().InitAgent();
        EXPECT_NE(c.Agent().Notifier(), nullptr);
        // A nonzero handle means workers have somewhere to post their answers.
        EXPECT_NE(c.Agent().Notifier()->MessageHandle(), 0u);  // workers can answer
        EXPECT_FALSE(IsClosing());
        // Shutdown raises the global closing flag, marks the composition shut down and drops its
        // agent.
        c.Shutdown();
        EXPECT_TRUE(IsClosing());
        EXPECT_TRUE(c.IsShutDown());
        EXPECT_FALSE(c.HasAgent());
        c.Shutdown();  // a second time does nothing
    }
    ResetClosingForTests();
}

}  // namespace
