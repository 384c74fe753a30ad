// The phone simulator driving a real agent: simulated rings with the caller's
// number, answering late, empty numbers, hanging up while idle, and dialling out.
#include <gtest/gtest.h>

#include <algorithm>

#include "DemoLine.h"
#include "client/callwindows/DemoPresenter.h"

using agent::TLineState;
using callwindows::AgentPhoneLine;
using callwindows::DemoPresenter;

namespace {

// phone binds to line's agent, so line is declared first. errors precedes demo, whose error
// callback appends to it. demo takes two timers ticking by the fake clock.
struct DemoFixture : ::testing::Test {
    DemoFixture()
        : phone(*line.agent),
          demo(phone, line.clock, line.timers.Make(), line.timers.Make(),
               [this](const std::string& t) { errors.push_back(t); }) {}

    // Keeps the recorded events with code 2, the rings counted here, in their order.
    std::vector<std::string> Rings() const {
        std::vector<std::string> rings;
        for (const auto& e : line.events)
            if (e.starts_with("2,"))
                rings.push_back(e);
        return rings;
    }

    DemoLine line;
    AgentPhoneLine phone;
    std::vector<std::string> errors;
    DemoPresenter demo;
};

TEST_F(DemoFixture, RingGivesTheNumberAfterAPauseThenRingsEveryFiveSecondsUntilMissed) {
    demo.Start("1001");
    EXPECT_TRUE(errors.empty());
    EXPECT_EQ(line.agent->LineState(), TLineState::Idle);
    line.Take();
    // Recorded times now count from the ring.
    line.start = line.clock.now().toMsecs();

    demo.Ring("075526261234");
    EXPECT_EQ(line.events, (std::vector<std::string>{"2,1,"}));
    EXPECT_TRUE(demo.numberPending());
    // 540 ms and then 10 more ms show the number event comes at 550 ms, not earlier.
    line.timers.Advance(540);
    EXPECT_EQ(line.events.size(), 1u) << "the number waits about 550 ms";
    line.timers.Advance(10);
    ASSERT_EQ(line.events.size(), 2u);
    EXPECT_TRUE(line.events[1].starts_with("3,0,075526261234|")) << line.events[1];
    EXPECT_EQ(line.times[1], 550);
    EXPECT_EQ(line.Warn().texts().callerId, "075526261234");

    // Rings come at the first tick, then every 5 s, for 30 s.
    line.timers.Advance(30000, 50);
    EXPECT_EQ(demo.ringTime(), "30");  // up to 30 s inclusive
    const auto rings = Rings();
    // Seven rings: one at Ring, one at 650 ms, then one about every 5.1 s. The last is at 26150
    // ms, since the next would fall after 30 s.
    ASSERT_EQ(rings.size(), 7u) << ::testing::PrintToString(line.events);
    EXPECT_EQ(rings[1], "2,2,075526261234");
    EXPECT_EQ(rings[6], "2,7,075526261234");
    std::vector<std::int64_t> ringTimes;
    for (std::size_t i = 0; i < line.events.size(); ++i)
        if (line.events[i].starts_with("2,"))
            ringTimes.push_back(line.times[i]);
    EXPECT_EQ(ringTimes[1], 650);
    // Ticks of 50 ms add jitter, hence the 100 ms tolerance around 5100.
    for (std::size_t i = 2; i < ringTimes.size(); ++i)
        EXPECT_NEAR(ringTimes[i] - ringTimes[i - 1], 5100, 100);

    // No more rings; 6 s after the last the call is missed.
    const std::int64_t lastRing = ringTimes.back();
    // 8 s covers the 6 s wait after the last ring. The missed event keeps the ring count 7.
    line.timers.Advance(8000, 50);
    ASSERT_EQ(line.events.back(), "9,7,075526261234");
    EXPECT_NEAR(line.times.back() - lastRing, 6000, 150);
    EXPECT_EQ(line.Warn().texts().state, "未接");
    EXPECT_EQ(line.agent->LineState(), TLineState::Idle);
}

TEST_F(DemoFixture, AnswerAfterTheRingingEndedStartsAnOutgoingCall) {
    demo.Start("1001");
    demo.Ring("13800138000");
    // 36.6 s passes the last ring and its 6 s wait, so the call is already missed.
    line.timers.Advance(36600, 50);
    ASSERT_EQ(line.events.back(), "9,7,13800138000");
    line.Take();
    // With no ringing left, Answer gives an off-hook event "5,2," and the call type becomes 2, as
    // for a call out.
    demo.Answer();
    EXPECT_EQ(demo.ringTime(), "00");
    EXPECT_EQ(line.Take(), (std::vector<std::string>{"5,2,"}));
    EXPECT_EQ(line.agent->Call().CallType, 2);
    demo.HangUpIncoming();
    EXPECT_EQ(line.Take(), (std::vector<std::string>{"7,2,"}));
}

TEST_F(DemoFixture, AnswerWhileRingingTalksAndHangUpEnds) {
    demo.Start("1001");
    demo.Ring("13800138000");
    line.timers.Advance(7000, 50);
    line.Take();
    demo.Answer();
    ASSERT_EQ(line.events.size(), 1u);
    EXPECT_TRUE(line.events[0].starts_with("10,1,13800138000|")) << line.events[0];
    EXPECT_EQ(line.Warn().texts().state, "接听");
    // 40 s after the answer, no ring event is added.
    line.timers.Advance(40000, 100);
    EXPECT_EQ(line.events.size(), 1u) << "no ring after the answer";
    demo.HangUpIncoming();
    EXPECT_EQ(line.events.back(), "7,1,");
    EXPECT_EQ(line.Warn().texts().state, "挂机");
    // Hanging up leaves the agent out of demo mode.
    EXPECT_FALSE(line.agent->DemoMode());
}

TEST_F(DemoFixture, AnswerDuringThePauseDropsTheNumberThatWasStillToCome) {
    demo.Start("1001");
    demo.Ring("13800138000");
    // 200 ms is inside the 550 ms pause, so the number event has not come yet.
    line.timers.Advance(200);
    demo.Answer();
    line.timers.Advance(2000);
    EXPECT_FALSE(demo.numberPending());
    for (const auto& e : line.events)
        EXPECT_FALSE(e.starts_with("3,")) << e;
    EXPECT_EQ(line.agent->LineState(), TLineState::Talking);
}

TEST_F(DemoFixture, EmptyNumberGivesAMissedCallWithoutANumber) {
    demo.Start("1001");
    demo.Ring("");
    line.timers.Advance(37000, 50);
    EXPECT_EQ(line.events.back(), "9,7,");
    EXPECT_EQ(line.Warn().texts().callerId, "");
}

TEST_F(DemoFixture, HangUpWhileIdleOnlyHidesTheNotificationWindow) {
    demo.Start("1001");
    line.Warn().ShowRing("1");
    // Each pass first shows a ring so the window is visible. On an idle line either hang-up sends
    // no event and only hides the window.
    for (const bool incoming : {true, false}) {
        line.Take();
        line.Warn().ShowRing("1");
        incoming ? demo.HangUpIncoming() : demo.HangUpOutgoing();
        EXPECT_TRUE(line.events.empty());
        EXPECT_FALSE(line.Warn().visible());
        EXPECT_EQ(line.agent->LineState(), TLineState::Idle);
    }
}

TEST_F(DemoFixture, OutgoingKeysGiveTheEventsOfAnOutgoingCall) {
    demo.Start("1001");
    line.Take();
    demo.OffHook();
    EXPECT_EQ(line.Take(), (std::vector<std::string>{"5,2,"}));
    for (char c : std::string("075526261234"))
        demo.Key(std::string(1, c));
    // Twelve keys give twelve digit events "8,2,d", then the number event and the talk event with
    // the whole number.
    ASSERT_EQ(line.events.size(), 14u) << ::testing::PrintToString(line.events);
    EXPECT_EQ(line.events[0], "8,2,0");
    EXPECT_EQ(line.events[11], "8,2,4");
    EXPECT_TRUE(line.events[12].starts_with("3,2,075526261234|")) << line.events[12];
    EXPECT_TRUE(line.events[13].starts_with("10,2,075526261234|")) << line.events[13];
    EXPECT_EQ(line.Warn().texts().state, "呼出");
    line.Take();
    demo.Key("x");  // not a key: refused by the agent
    EXPECT_TRUE(line.events.empty());
    demo.HangUpOutgoing();
    EXPECT_EQ(line.Take(), (std::vector<std::string>{"7,2,"}));
}

TEST_F(DemoFixture, IncompleteNumberTalksTenSecondsAfterTheLastKey) {
    demo.Start("1001");
    demo.OffHook();
    for (char c : std::string("8888"))
        demo.Key(std::string(1, c));
    line.Take();
    // With an incomplete number the talk starts 10 s after the last key: nothing by 9.9 s, then
    // two events by 10.2 s, the second being the talk event.
    line.timers.Advance(9900, 100);
    EXPECT_TRUE(line.events.empty());
    line.timers.Advance(300, 100);
    ASSERT_EQ(line.events.size(), 2u);
    EXPECT_TRUE(line.events[1].starts_with("10,2,8888|")) << line.events[1];
}

TEST_F(DemoFixture, AgentNumberThatIsNoNumberLeavesTheLineUnstarted) {
    // Each text that is no integer, or too large for one ("99999999999"), gives exactly one error.
    // The rules stay unloaded because StartDemo never runs.
    for (const char* number : {"", "abc", "12a", "99999999999", "\xff"}) {
        SCOPED_TRACE(number);
        errors.clear();
        demo.Start(number);
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_TRUE(errors[0].ends_with("' is not a valid integer value")) << errors[0];
        EXPECT_EQ(line.agent->Rules(), nullptr);  // StartDemo did not run
    }
    EXPECT_TRUE(line.log.Has("the simulated line is not started"));
    // Surrounding spaces are accepted: " 42 " starts the line and loads the rules.
    demo.Start(" 42 ");
    EXPECT_NE(line.agent->Rules(), nullptr);
}

}  // namespace
