// Dialling from the screen: the tones reach the device, and the call looks
// exactly like one dialled by hand.
#include <gtest/gtest.h>

#include <functional>

#include "AgentHarness.h"

using agent::TLineState;
using agent::TSimulatedSignal;
using callrecords::TTalkInfo;

namespace {

// Looks up the test library's exported TestDev_DtmfSent and returns the tones it has collected so
// far; "?" when the symbol is missing, so a test with no library loaded fails the comparison
// instead of calling a null function pointer.
std::string TonesSent(AgentHarness& h) {
    auto sent = reinterpret_cast<const char* (*)()>(h.DevSymbol("TestDev_DtmfSent"));
    return sent ? sent() : "?";
}

// Signed in, the box plugged in, the line idle.
void ReadyLine(AgentHarness& h) {
    h.Init();
    h.SignIn();
    h.Fire(32, 1, "USB 插入");
    ASSERT_EQ(h.agent->LineState(), TLineState::Idle);
    // Both recorders are emptied here, so a trace taken afterwards starts at the off-hook and two
    // harnesses can be compared event for event.
    h.TakeEvents();
    h.TakeWindowCalls();
}

// What one outgoing call left behind: the agent's events, the notification window calls, and the
// talk logs handed to the upload workers.
struct CallTrace {
    std::vector<std::string> events;
    std::vector<std::string> windowCalls;
    std::vector<TTalkInfo> talkLogs;
};

// Off-hook, the number by `dial`, 2 s of talk, on-hook.
CallTrace RunOutgoingCall(AgentHarness& h, const std::function<void()>& dial) {
    ReadyLine(h);
    h.Fire(3);
    dial();
    h.Advance(2000);
    h.Fire(4);
    // talkLogs is copied out of the shared UploadRecord, so the trace stays valid after its
    // harness is gone.
    return {h.TakeEvents(), h.TakeWindowCalls(), h.uploads->talkLogs};
}

}  // namespace

// The same twelve digits go in once as device digit events and once through SendDigits. The
// events, window calls and caller number of the two calls must then be identical.
TEST(AgentDialling, SentDigitsMakeTheCallOfAHandDialledNumber) {
    const std::string number = "075526261234";
    AgentHarness byHand;
    const CallTrace hand = RunOutgoingCall(byHand, [&] {
        for (char d : number)
            byHand.Fire(5, 0, std::string(1, d));
    });
    // The call dialled by hand sends no tones, because its digits came from the device and are not
    // sent back to it.
    EXPECT_EQ(TonesSent(byHand), "");  // read now: the next agent loads its own library
    AgentHarness fromScreen;
    int result = 0;
    const CallTrace screen =
        RunOutgoingCall(fromScreen, [&] { result = fromScreen.agent->SendDigits(number); });

    // SendDigits returns the number of digits sent, 12 here.
    EXPECT_EQ(result, static_cast<int>(number.size()));
    EXPECT_EQ(TonesSent(fromScreen), number);
    EXPECT_EQ(screen.events, hand.events);
    EXPECT_EQ(screen.windowCalls, hand.windowCalls);
    ASSERT_EQ(screen.talkLogs.size(), 1u);
    ASSERT_EQ(hand.talkLogs.size(), 1u);
    EXPECT_EQ(screen.talkLogs[0].TalkType, 2);
    EXPECT_EQ(screen.talkLogs[0].CallerID, hand.talkLogs[0].CallerID);
    EXPECT_EQ(screen.talkLogs[0].CallerID, number);
}

// The number is built across separate SendDigits calls. After "0755" the line is in DialOutside.
// The next eight digits complete "075526261234", and the line moves to Talking.
TEST(AgentDialling, DigitsInTwoBatchesContinueTheSameNumber) {
    AgentHarness h;
    ReadyLine(h);
    h.Fire(3);
    EXPECT_EQ(h.agent->SendDigits("0755"), 4);
    EXPECT_EQ(h.agent->LineState(), TLineState::DialOutside);
    EXPECT_EQ(h.agent->SendDigits("26261234"), 8);
    EXPECT_EQ(h.agent->LineState(), TLineState::Talking);
    EXPECT_EQ(h.agent->Call().RawNumber, "075526261234");
    // During the conversation the tones still go out (menus of the far end).
    EXPECT_EQ(h.agent->SendDigits("1#"), 2);
    // The tones sent add up over the whole call: the 12 digits of the number, then "1#".
    EXPECT_EQ(TonesSent(h), "0755262612341#");
}

// Every refusal must leave no trace: SendDigits returns -1, no tone goes out, no event is raised
// and the line state is unchanged. The only sign of it is a log line that names the reason.
TEST(AgentDialling, RefusedWithoutSendingAnything) {
    struct Case {
        const char* name;
        bool offHook;
        int deviceStatus;
        std::string digits;
        const char* logged;
    };
    // The whole string is checked before any tone is sent. "12x4" and "1\xff\xfe" therefore send
    // nothing, not even the valid leading digits.
    const Case cases[] = {
        {"on-hook", false, 0, "123", "the line is on-hook"},
        {"letters", true, 0, "12x4", "not a DTMF digit"},
        {"space", true, 0, "12 4", "not a DTMF digit"},
        {"invalid UTF-8", true, 0, "1\xff\xfe", "not a DTMF digit"},
        {"device refuses", true, -1, "123", "the device refused the tone 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AgentHarness h;
        ReadyLine(h);
        if (c.offHook)
            h.Fire(3);
        h.TakeEvents();
        // TestDev_SetDtmfStatus sets the library's answer to a tone request. With -1 the library
        // refuses the first tone, so nothing at all is sent.
        auto setStatus = reinterpret_cast<void (*)(int32_t)>(h.DevSymbol("TestDev_SetDtmfStatus"));
        ASSERT_NE(setStatus, nullptr);
        setStatus(c.deviceStatus);
        // The state is read after the optional off-hook, so the later check proves that SendDigits
        // itself did not change it.
        const TLineState state = h.agent->LineState();
        EXPECT_EQ(h.agent->SendDigits(c.digits), -1);
        EXPECT_EQ(TonesSent(h), "");
        EXPECT_TRUE(h.TakeEvents().empty());
        EXPECT_EQ(h.agent->LineState(), state);
        EXPECT_NE(h.LogText().find(c.logged), std::string::npos) << h.LogText();
    }
}

// An empty string succeeds with 0, not -1. After "07" has gone out, the refused "55" returns -1,
// and the call keeps "07" as its digits.
TEST(AgentDialling, DeviceRefusingMidwayKeepsWhatWasSent) {
    AgentHarness h;
    ReadyLine(h);
    h.Fire(3);
    EXPECT_EQ(h.agent->SendDigits(""), 0);
    EXPECT_EQ(h.agent->SendDigits("07"), 2);
    reinterpret_cast<void (*)(int32_t)>(h.DevSymbol("TestDev_SetDtmfStatus"))(-1);
    EXPECT_EQ(h.agent->SendDigits("55"), -1);
    EXPECT_EQ(h.agent->Call().Digits, "07");
}

TEST(AgentDialling, SimulatedLineTakesTheDigitsWithoutADevice) {
    // An empty devlib leaves the program folder without a device library, so the digits are taken
    // by the demo's simulated line. That line refuses digits while on-hook, and after the off-hook
    // it raises one event per digit.
    AgentHarness h("");
    h.Init();
    h.agent->StartDemo();
    EXPECT_EQ(h.agent->SendDigits("1"), -1);  // on-hook
    h.agent->SimulateEvent(TSimulatedSignal::OffHook, "");
    h.TakeEvents();
    EXPECT_EQ(h.agent->SendDigits("12"), 2);
    EXPECT_EQ(h.TakeEvents(), (std::vector<std::string>{"8,2,1", "8,2,2"}));
}
