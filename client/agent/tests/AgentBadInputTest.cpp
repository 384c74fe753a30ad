// Device events and simulator signals that the agent must refuse or repair:
// unknown codes, empty, very long or invalid texts, digits that are not
// digits, and event handlers that throw.
#include <gtest/gtest.h>

#include <stdexcept>

#include "AgentHarness.h"
#include "platform/Text.h"

using agent::TAgentEvent;
using agent::TLineState;
using agent::TSimulatedSignal;

namespace {

using Events = std::vector<std::string>;

// Signs in and reports the box as plugged in (device code 32, status 1). It then drains the
// events, so each test starts with an empty queue and an idle line.
void ReadyAgent(AgentHarness& h) {
    h.SignIn();
    h.Fire(32, 1, "USB 插入");
    h.TakeEvents();
}

// A case for a device event that must be refused. It holds the code, parameter and text to fire,
// and a fragment that the log must contain. `name` becomes the instance name through `PrintTo` and
// the name generator at the end of the instantiation.
struct BadEvent {
    const char* name;
    int event;
    int param;
    std::string text;
    const char* logged;  // what the log must say
};

// gtest calls this to show a failing parameter, so failures name the case instead of dumping the
// struct's bytes.
void PrintTo(const BadEvent& c, std::ostream* os) {
    *os << c.name;
}

class RefusedDeviceEvent : public ::testing::TestWithParam<BadEvent> {};

// In every line state the event is dropped with a log line and changes nothing.
TEST_P(RefusedDeviceEvent, IsLoggedAndChangesNothing) {
    const BadEvent& c = GetParam();
    // Each setup lists device codes that are fired with parameter 0 before the bad event. Code 2
    // gets a caller number, so the "caller first" state actually holds one.
    const std::vector<std::vector<int>> setups = {
        {}, {0}, {2}, {3}, {0, 3}};  // idle, ringing, caller first, off-hook, talking
    for (const auto& setup : setups) {
        // A fresh harness for each setup, so line state and log text from one setup cannot satisfy
        // the checks of the next.
        AgentHarness h;
        ReadyAgent(h);
        for (int e : setup)
            h.Fire(e, 0, e == 2 ? "075526261234" : "");
        // The line state and call GUID are taken after the setup and compared after the bad event.
        // `TakeEvents` drops the setup's own events, so only what the bad event raises is checked.
        const TLineState state = h.agent->LineState();
        const std::string guid = h.agent->Call().GuidCall;
        h.TakeEvents();
        h.Fire(c.event, c.param, c.text);
        EXPECT_TRUE(h.TakeEvents().empty()) << "state " << static_cast<int>(state);
        EXPECT_EQ(h.agent->LineState(), state);
        EXPECT_EQ(h.agent->Call().GuidCall, guid);
        EXPECT_NE(h.LogText().find(c.logged), std::string::npos) << h.LogText();
    }
}

// The codes named as internal (1000, 1006, 1007) must get the same "unknown" refusal as 99 and -1.
// For code 5, the digit texts are refused as digits, but "\xff" must produce the invalid-text
// message instead.
INSTANTIATE_TEST_SUITE_P(
    BadInput, RefusedDeviceEvent,
    ::testing::Values(BadEvent{"UnknownCode", 99, 0, "", "device event 99 unknown"},
                      BadEvent{"NegativeCode", -1, 0, "x", "device event -1 unknown"},
                      BadEvent{"InternalEnteredCode", 1000, 0, "", "device event 1000 unknown"},
                      BadEvent{"InternalReadyCode", 1006, 0, "", "device event 1006 unknown"},
                      BadEvent{"InternalTimeoutCode", 1007, 0, "", "device event 1007 unknown"},
                      BadEvent{"EmptyDigit", 5, 0, "", "refused digit \"\""},
                      BadEvent{"LetterDigit", 5, 0, "x", "refused digit \"x\""},
                      BadEvent{"TwoDigits", 5, 0, "12", "refused digit \"12\""},
                      BadEvent{"WideCharacterDigit", 5, 0, "五", "refused digit \"五\""},
                      BadEvent{"InvalidUtf8Digit", 5, 0, "\xff", "device event 5: text invalid"}),
    [](const auto& info) { return std::string(info.param.name); });

// These codes raise nothing and, unlike the refused codes, write no "unknown" line to the log.
TEST(BadInput, IgnoredVendorEventsAreDroppedSilently) {
    AgentHarness h;
    ReadyAgent(h);
    for (int e : {1, 10, 13, 22, 23})
        h.Fire(e, 0, "");
    EXPECT_TRUE(h.TakeEvents().empty());
    EXPECT_EQ(h.LogText().find("unknown"), std::string::npos);
}

// After off-hook (code 3, which raises "5,2,"), "*" and "#" pass as key presses. They raise event
// 8 with call type 2, just like digits.
TEST(BadInput, DtmfKeysOtherThanDigitsAreAccepted) {
    AgentHarness h;
    ReadyAgent(h);
    h.Fire(3);
    h.Fire(5, 0, "*");
    h.Fire(5, 0, "#");
    EXPECT_EQ(h.TakeEvents(), (Events{"5,2,", "8,2,*", "8,2,#"}));
}

// An empty number still gives event 3, with no number, type 2 and the local area, and it starts no
// worker lookup.
TEST(BadInput, EmptyCallerNumberIsAnUnknownCaller) {
    AgentHarness h;
    ReadyAgent(h);
    h.Fire(0, 1);
    h.Fire(2, 0, "");
    EXPECT_EQ(h.TakeEvents(), (Events{"2,1,", "3,0,|2|广东深圳"}));
    EXPECT_TRUE(h.lookups.empty());
}

// 100000 bytes are cut to 128. The cut value is the one the call keeps, the one the log reports,
// and the caller ID in the call log uploaded after off-hook and hang-up.
TEST(BadInput, VeryLongCallerNumberIsCutAndLogged) {
    AgentHarness h;
    ReadyAgent(h);
    const std::string huge(100000, '8');
    h.Fire(0, 1);
    h.Fire(2, 0, huge);
    EXPECT_EQ(h.agent->Call().RawNumber, std::string(128, '8'));
    EXPECT_NE(h.LogText().find("device event 2: text cut from 100000 bytes to 128"),
              std::string::npos);
    h.Fire(3);
    h.Fire(4);
    EXPECT_EQ(h.uploads->talkLogs.at(0).CallerID, std::string(128, '8'));
}

// 100 three-byte characters make 300 bytes. A 128-byte cut would land inside the 43rd character
// (42*3 = 126), so the text must end at byte 126. Status 3 surfaces as event 1 with parameter 103.
TEST(BadInput, CutNeverSplitsACharacter) {
    AgentHarness h;
    ReadyAgent(h);
    std::string text;
    for (int i = 0; i < 100; ++i)
        text += "广";  // 3 bytes each
    h.Fire(32, 3, text);
    const auto events = h.TakeEvents();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_TRUE(platform::IsValidUtf8(events[0]));
    EXPECT_EQ(events[0], "1,103," + text.substr(0, 126));
}

// `events[0]` is the ring and `events[1]` is the caller-number event. Both that event and the
// stored `TelNo` must be valid UTF-8 after the repair.
TEST(BadInput, InvalidUtf8CallerNumberIsRepairedAndLogged) {
    AgentHarness h;
    ReadyAgent(h);
    h.Fire(0, 1);
    h.Fire(2, 0,
           "0755\xff\xfe"
           "123");
    const auto events = h.TakeEvents();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_TRUE(platform::IsValidUtf8(events[1]));
    EXPECT_TRUE(platform::IsValidUtf8(h.agent->Call().TelNo));
    EXPECT_NE(h.LogText().find("device event 2: text invalid UTF-8 replaced"), std::string::npos);
}

// Without sign-in, demo mode drives the agent. `SimulateEvent` refuses the digit text "ab" and the
// kinds 42 and -3, so only off-hook and the digit 7 raise events.
TEST(BadInput, SimulatorDigitsAndKindsAreCheckedToo) {
    AgentHarness h;
    h.Init();
    h.agent->StartDemo();
    h.agent->SimulateEvent(TSimulatedSignal::OffHook, "");
    h.agent->SimulateEvent(TSimulatedSignal::Digit, "ab");
    h.agent->SimulateEvent(static_cast<TSimulatedSignal>(42), "x");
    h.agent->SimulateEvent(static_cast<TSimulatedSignal>(-3), "");
    h.agent->SimulateEvent(TSimulatedSignal::Digit, "7");
    EXPECT_EQ(h.TakeEvents(), (Events{"5,2,", "8,2,7"}));
    EXPECT_NE(h.LogText().find("SimulateEvent 6: refused digit \"ab\""), std::string::npos);
    EXPECT_NE(h.LogText().find("SimulateEvent: unknown kind 42"), std::string::npos);
}

// Answers go straight to `HandleCallerInfoAnswer` with the current `CallSeq`, bypassing the
// window-message path that the scenario tests use.
TEST(BadInput, CallerInformationAnswerWithShortValues) {
    AgentHarness h;
    ReadyAgent(h);
    h.Fire(0, 1);
    h.Fire(2, 0, "075526261234");
    // Malformed: a bare word, a missing closing quote; nothing from it is taken.
    h.agent->HandleCallerInfoAnswer(h.agent->Call().CallSeq,
                                    "{\"Province\":x,\"City\":\"ab,\"Corp\"}");
    EXPECT_EQ(h.agent->Call().Province, "");
    EXPECT_EQ(h.agent->Call().City, "");
    // Members before the point where an answer breaks off still count.
    h.agent->HandleCallerInfoAnswer(h.agent->Call().CallSeq,
                                    "{\"Province\":\"广东\",\"City\":\"深");
    EXPECT_EQ(h.agent->Call().Province, "广东");
    EXPECT_EQ(h.agent->Call().City, "");
    // A lone invalid byte and 200000 opening braces must both be absorbed; the line still being
    // `Ringing` shows neither disturbed the call.
    h.agent->HandleCallerInfoAnswer(h.agent->Call().CallSeq, "\xff");
    h.agent->HandleCallerInfoAnswer(h.agent->Call().CallSeq, std::string(200000, '{'));
    EXPECT_EQ(h.agent->LineState(), TLineState::Ringing);
}

// The body that the replaced `OnDevEvent` handler runs on each call, holding either a standard
// exception or a non-standard thrown value.
struct ThrowingHandler {
    const char* name;
    std::function<void()> raise;
};

void PrintTo(const ThrowingHandler& c, std::ostream* os) {
    *os << c.name;
}

class ThrowingEventHandler : public ::testing::TestWithParam<ThrowingHandler> {};

// Whatever the host's handler throws, every transition completes.
TEST_P(ThrowingEventHandler, NeverStopsATransition) {
    AgentHarness h;
    ReadyAgent(h);
    int calls = 0;
    // Replaces the host handler with one that counts its calls and throws on every one of them.
    h.agent->OnDevEvent = [&](const TAgentEvent&) {
        ++calls;
        GetParam().raise();
    };
    h.Fire(0, 1);
    h.Fire(2, 0, "075526261234");
    h.Fire(3);
    EXPECT_EQ(h.agent->LineState(), TLineState::Talking);
    EXPECT_TRUE(h.agent->IsRecording());
    h.Fire(4);
    EXPECT_EQ(h.agent->LineState(), TLineState::Idle);
    // Even though every one of the five calls threw, all five events were delivered, the call went
    // back to idle, and one talk log was uploaded.
    EXPECT_EQ(calls, 5);  // ring, number, recording, conversation, hang-up
    EXPECT_EQ(h.uploads->talkLogs.size(), 1u);
    // The log names the event whose handler failed by code and parameter; (2,1) is the first ring.
    EXPECT_NE(h.LogText().find("<ERROR> OnDevEvent(2,1) handler failed"), std::string::npos);
}

// `throw 42` checks that values not derived from `std::exception` are caught as well.
INSTANTIATE_TEST_SUITE_P(
    BadInput, ThrowingEventHandler,
    ::testing::Values(ThrowingHandler{"StdException", [] { throw std::runtime_error("boom"); }},
                      ThrowingHandler{"OtherType", [] { throw 42; }}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
