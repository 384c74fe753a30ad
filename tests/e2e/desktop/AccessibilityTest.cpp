// The client as a blind agent meets it: every window read through the AT-SPI
// bus as a screen reader reads it, a ringing line announced without moving the
// focus, and the sign-in, a call and the missed-calls list from the keyboard
// alone (xdotool).
#include <fstream>
#include <thread>

#include "AtSpiBus.h"
#include "DesktopClientFixture.h"

using namespace std::chrono_literals;

namespace e2e {
namespace {

class AccessibilityTest : public DesktopClientTest {
  protected:
    AccessibilityTest() : bus_(tmp_.file("."), display_->name()) {
        for (const auto& [name, value] : bus_.Environment())
            env_[name] = value;
    }

    // Every operable control of every showing window has a name; the window once titled
    // `title` shows. Prints the counts that the check is made of.
    void ExpectEveryControlNamed(const std::string& state, const std::string& title) {
        const std::vector<AccessibleWindow> windows = bus_.Windows("quorvel", title);
        bool titled = false;
        for (const AccessibleWindow& w : windows) {
            titled = titled || w.name == title;
            std::cout << "[ named    ] " << state << ": " << w.role << " \"" << w.name << "\" "
                      << w.named << " of " << w.operable << " operable controls named\n";
            for (const std::string& control : w.controls)
                std::cout << "[  control ]     " << control << "\n";
            EXPECT_EQ(w.named, w.operable) << state << ", window \"" << w.name << "\"";
            for (const std::string& control : w.unnamed)
                ADD_FAILURE() << state << ": in \"" << w.name << "\" no name: " << control;
        }
        EXPECT_TRUE(titled) << state << ": no window \"" << title << "\"\n" << bus_.LastTree();
        Screenshot(state);
    }

    // The keyboard's focus to the window titled `title`.
    void Focus(const std::string& title) {
        ASSERT_TRUE(WaitFor(
            [&] {
                return X({"search", "--onlyvisible", "--name", title, "windowfocus", "--sync"})
                           .status == 0;
            },
            15s))
            << "no window " << title;
    }
    // Keys to the window titled `title`, as typed on the keyboard.
    void Keys(const std::string& title, const std::vector<std::string>& keys) {
        Focus(title);
        std::vector<std::string> argv = {"key", "--delay", "60"};
        argv.insert(argv.end(), keys.begin(), keys.end());
        const ProgramResult r = X(argv);
        ASSERT_EQ(r.status, 0) << r.output;
    }
    void Type(const std::string& text) { ASSERT_EQ(X({"type", "--delay", "60", text}).status, 0); }
    bool Shows(const std::string& title) {
        return WaitFor(
            [&] {
                const ProgramResult r = X({"search", "--onlyvisible", "--name", title});
                return r.status == 0 && !r.output.empty();
            },
            15s);
    }
    bool HasControl(const std::string& title, const std::string& control) {
        for (const AccessibleWindow& w : bus_.Windows("quorvel", title))
            if (w.name == title)
                for (const std::string& c : w.controls)
                    if (c == control)
                        return true;
        return false;
    }
    // What the box has heard dialled so far.
    std::string Heard() {
        const std::string status =
            RunToEnd({E2E_UBOXCTL, "-s", tmp_.file("box.sock"), "status"}, {}).output;
        const std::string key = "dtmf_sent=\"";
        const std::size_t at = status.find(key);
        if (at == std::string::npos)
            return "<no status: " + status + ">";
        const std::size_t start = at + key.size();
        return status.substr(start, status.find('"', start) - start);
    }

    AtSpiBus bus_;
};

TEST_F(AccessibilityTest, EveryWindowReadsWithNamesAndTheRingIsAnnounced) {
    StartClient();
    const std::string heard = tmp_.file("alerts.txt");
    std::unique_ptr<SpawnedProcess> listener = bus_.ListenForAlerts("quorvel", 60, heard);
    Ring("13800138000");
    ASSERT_FALSE(WaitForPageEvents(1).empty()) << Diagnostics();
    // Spoken without the focus moving: an alert with the state and the number.
    EXPECT_TRUE(WaitFor(
        [&] {
            const std::string alerts = listener->Output();
            return alerts.find("alert ") != std::string::npos &&
                   alerts.find("13800138000") != std::string::npos;
        },
        20s))
        << "alerts heard:\n"
        << listener->Output();
    ASSERT_TRUE(Box({"offhook"}));

    // The dial pad by its shortcut, during the call.
    Keys("Quorvel", {"ctrl+d"});
    ASSERT_TRUE(Shows("拨号盘"));
    ExpectEveryControlNamed("call-with-dial-pad", "拨号盘");
    // The painted displays read with a name and a value.
    for (const char* display : {R"("状态灯" "通话")", R"("号码" "13800138000")"})
        EXPECT_NE(bus_.LastTree().find(display), std::string::npos) << display << "\n"
                                                                    << bus_.LastTree();
    Keys("拨号盘", {"Escape"});

    // The system menu from the keyboard: settings, about, the phone simulator.
    Keys("Quorvel", {"F10", "Down", "Down", "Down", "Return"});
    ASSERT_TRUE(Shows("vez设置"));
    ExpectEveryControlNamed("settings", "vez设置");
    Keys("vez设置", {"Escape"});
    Keys("Quorvel", {"F10", "Up", "Up", "Up", "Return"});
    ASSERT_TRUE(Shows("关于"));
    ExpectEveryControlNamed("about", "关于");
    Keys("关于", {"Escape"});
    Keys("Quorvel", {"F10", "Up", "Up", "Return"});
    ASSERT_TRUE(Shows("模拟"));
    ExpectEveryControlNamed("simulator", "模拟");
    ASSERT_TRUE(Box({"onhook"}));
}

TEST_F(AccessibilityTest, SignInDialAndReadTheMissedCallsFromTheKeyboard) {
    // No remembered account: the agent types it.
    std::ofstream(data_ + "RodiZerad.ini")
        << "[BizAgent]\r\nurlVerInfo=" << service_->BaseUrl()
        << "/verinfo/QuorvelVerInfo/\r\nNetProbeUrl=" << service_->BaseUrl()
        << "/probe\r\nPopupCallout=1\r\nAutoLogin=0\r\n";
    client_ = LaunchClient("quorvel.out");
    ASSERT_TRUE(Shows("用户登录")) << Diagnostics();
    ExpectEveryControlNamed("login", "用户登录");

    // The fields in Tab order from the first, and Enter signs in.
    Keys("用户登录", {"Tab", "shift+Tab"});
    Type("demo");
    Keys("用户登录", {"Tab"});
    Type("agent1");
    Keys("用户登录", {"Tab"});
    Type("1234");
    // "登录" works once the version check has answered.
    ASSERT_TRUE(
        WaitFor([&] { return HasControl("用户登录", R"(push-button "登录" enabled)"); }, 30s))
        << bus_.LastTree();
    Keys("用户登录", {"Return"});
    ASSERT_TRUE(WaitFor(
        [&] { return !service_->TargetsContaining("/Modules/PopupOptions.json").empty(); }, 60s))
        << "not signed in from the keyboard\n"
        << Diagnostics();
    ASSERT_TRUE(WaitFor([&] { return Box({"status"}); }, 20s)) << Diagnostics();

    // The dial pad by its shortcut; the number typed into it goes to the lifted line.
    Keys("Quorvel", {"ctrl+d"});
    ASSERT_TRUE(Shows("拨号盘"));
    ASSERT_TRUE(Box({"offhook"}));
    std::this_thread::sleep_for(500ms);  // the off-hook reaches the pad
    Focus("拨号盘");
    Type("10086");
    EXPECT_TRUE(WaitFor([&] { return Heard() == "10086"; }, 10s)) << Heard();
    Screenshot("dialled-from-keyboard");
    ASSERT_TRUE(Box({"onhook"}));

    // A missed call; the unanswered-calls list, opened by its shortcut, reads its line.
    Ring("13912345678");
    ASSERT_TRUE(WaitFor([&] { return ClientLog().find("未接来电(1)") != std::string::npos; }, 30s))
        << Diagnostics();
    Keys("Quorvel", {"ctrl+m"});
    EXPECT_TRUE(WaitFor(
        [&] {
            for (const AccessibleWindow& w : bus_.Windows("quorvel"))
                for (const std::string& c : w.controls)
                    if (c.starts_with("list-item") && c.find("13912345678") != std::string::npos)
                        return true;
            return false;
        },
        20s))
        << bus_.LastTree();
    Keys("Quorvel", {"Escape"});
}

}  // namespace
}  // namespace e2e
