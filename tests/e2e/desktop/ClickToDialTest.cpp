// Click-to-dial as an agent has it: a number from the desktop ("quorvel
// tel:...") or a tel: link in a call's page opens the dial pad, which dials
// nothing until the handset is lifted and then each digit once; the call runs
// as any outgoing call (page events, call log, recording).
#include <thread>

#include "DesktopClientFixture.h"

using namespace std::chrono_literals;

namespace e2e {
namespace {

class ClickToDialTest : public DesktopClientTest {
  protected:
    ClickToDialTest() { settings_["PopupCallout"] = "1"; }

    // What the box has heard dialled so far.
    std::string Heard() {
        const ProgramResult r = RunToEnd({E2E_UBOXCTL, "-s", tmp_.file("box.sock"), "status"}, {});
        const std::string key = "dtmf_sent=\"";
        const std::size_t at = r.output.find(key);
        if (at == std::string::npos)
            return "<no status: " + r.output + ">";
        const std::size_t start = at + key.size();
        return r.output.substr(start, r.output.find('"', start) - start);
    }
    bool PadShown() {
        return WaitFor(
            [&] {
                const ProgramResult r = X({"search", "--onlyvisible", "--name", "拨号盘"});
                return r.status == 0 && !r.output.empty();
            },
            15s);
    }
    // The pad waits for the handset; lifted, the box hears the number once and the call
    // reaches the page, the call log and the recordings as an outgoing call.
    void LiftAndExpectAnOutgoingCall(const std::string& number) {
        ASSERT_TRUE(PadShown()) << Diagnostics();
        std::this_thread::sleep_for(1s);
        EXPECT_EQ(Heard(), "") << "dialled before the handset was lifted";
        const std::size_t recordings = service_->Recordings().size();
        ASSERT_TRUE(Box({"offhook"}));
        EXPECT_TRUE(WaitFor([&] { return Heard() == number; }, 10s)) << Heard() << "\n"
                                                                     << Diagnostics();
        const std::string callerId = R"("CALLERID":")" + number + R"(")";
        EXPECT_TRUE(WaitFor(
            [&] {
                for (const std::string& e : service_->PageEvents())
                    if (e.starts_with("2 ") && e.find(R"("CALLTYPE":2)") != std::string::npos &&
                        e.find(callerId) != std::string::npos)
                        return true;
                return false;
            },
            30s))
            << Diagnostics();
        Screenshot("dialled");
        std::this_thread::sleep_for(1s);
        ASSERT_TRUE(Box({"onhook"}));
        EXPECT_TRUE(WaitFor(
            [&] {
                for (const demo::Json& call : service_->CallLogs())
                    if (call["TalkType"] == 2 && call["TeleNumber"] == number)
                        return true;
                return false;
            },
            30s))
            << Diagnostics();
        EXPECT_TRUE(WaitFor([&] { return service_->Recordings().size() > recordings; }, 30s))
            << Diagnostics();
        EXPECT_EQ(Heard(), number) << "dialled again after the call";
    }
};

TEST_F(ClickToDialTest, ATelNumberFromTheDesktopWaitsForTheHandset) {
    StartClient();
    const ProgramResult handed = RunToEnd({E2E_QUORVEL, "tel:138-0013-8000"}, env_);
    EXPECT_EQ(handed.status, 0) << handed.output;
    EXPECT_TRUE(client_->Running());
    LiftAndExpectAnOutgoingCall("13800138000");
}

TEST_F(ClickToDialTest, ANumberGivenWithNoClientRunningWaitsForTheSignInAndTheHandset) {
    StartClient({"--dial", "+86 138 0013 8000"});
    EXPECT_NE(ClientLog().find("拨号请求 +86 138 0013 8000 等待登录完成"), std::string::npos)
        << Diagnostics();
    LiftAndExpectAnOutgoingCall("13800138000");
}

TEST_F(ClickToDialTest, ATelLinkClickedInACallsPageWaitsForTheHandset) {
    StartClient();
    // A missed call: the page shows the caller's number as a tel: link.
    Ring("13800138000");
    ASSERT_EQ(WaitForPageEvents(2, 30s).size(), 2u) << Diagnostics();
    std::this_thread::sleep_for(1s);  // the page has drawn the link
    Screenshot("missed");
    // The link on the call's page, in the main window at the top left of the display.
    ASSERT_EQ(X({"mousemove", "120", "187", "click", "1"}).status, 0);
    ASSERT_TRUE(PadShown()) << Diagnostics();
    EXPECT_NE(ClientLog().find("拨号请求 13800138000"), std::string::npos) << Diagnostics();
    LiftAndExpectAnOutgoingCall("13800138000");
}

}  // namespace
}  // namespace e2e
