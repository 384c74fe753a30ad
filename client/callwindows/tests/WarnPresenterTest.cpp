// The notification window's logic: texts of every Show operation, the place
// at the bottom right, the running timer, the slide, the enable switch and
// the worker messages it forwards.
#include <gtest/gtest.h>

#include "TestLog.h"
#include "TimedTimers.h"
#include "client/callwindows/WarnPresenter.h"
#include "client/service/WindowMessages.h"
#include "platform/ManualMessageLoop.h"

using callwindows::ElapsedText;
using callwindows::TScreenRect;
using callwindows::WarnPresenter;
using service::WM_SHOW_MAIN;
using service::WM_TRD_CALLERINFO;
using service::WM_TRD_ENTERPRISE;
using service::WM_TRD_LOG;
using service::WM_TRD_LOGIN;
using service::WM_TRD_LOGOUT;
using service::WM_TRD_NETSTATE;
using service::WM_USER;

namespace {

constexpr TScreenRect kWorkArea{0, 0, 1280, 760};  // a panel takes the screen's last 40 pixels
// The expected left and top: the window sits flush with the work area's right and bottom edges.
constexpr int kRight = 1280 - WarnPresenter::kClientWidth;
constexpr int kBottom = 760 - WarnPresenter::kClientHeight;

class WarnFixture : public ::testing::Test {
  protected:
    WarnFixture() : log(&clock), timers(clock) {}

    // The work area is read from the fixture's workArea on each call, so a test may change it
    // after creation. Each forwarded message is recorded as "number,wParam,text".
    std::unique_ptr<WarnPresenter> Make() {
        WarnPresenter::Geometry g;
        g.workArea = [this] { return workArea; };
        return std::make_unique<WarnPresenter>(
            loop, clock, timers.Make(), g, [this](platform::Message& m) {
                forwarded.push_back(std::to_string(m.number) + "," + std::to_string(m.wParam) +
                                    "," + m.text());
            });
    }

    // The clock is declared first so it exists before log and timers, which take it in their
    // constructors; its time of day is 09:30:12.
    platform::FakeClock clock{{2024, 3, 15, 9, 30, 12, 47}};
    TestLog log;
    platform::ManualMessageLoop loop;
    TimedTimers timers;
    TScreenRect workArea = kWorkArea;
    std::vector<std::string> forwarded;
};

TEST_F(WarnFixture, CreatedAtTheBottomRightShowingTheTimeOfDay) {
    auto w = Make();
    EXPECT_TRUE(w->visible());
    EXPECT_EQ(w->left(), kRight);
    EXPECT_EQ(w->top(), kBottom);
    EXPECT_TRUE(w->enabled());
    EXPECT_EQ(w->texts().state, "");
    EXPECT_EQ(w->texts().callerId, "");
    // Before the first restart the timer shows the time of day.
    EXPECT_EQ(w->texts().timer, "09:30:12");
    // Two seconds on the timers move the shown time from 09:30:12 to 09:30:14.
    timers.Advance(2000);
    EXPECT_EQ(w->texts().timer, "09:30:14");
}

TEST_F(WarnFixture, EveryShowOperationSetsItsTextsAndShows) {
    struct Case {
        const char* name;
        std::function<void(WarnPresenter&)> op;
        WarnPresenter::Texts expected;  // timer not compared
        bool slides;
    };
    // The cases show which texts each operation replaces and which it keeps. ShowIncoming clears
    // area and name, ShowCallingOut clears the company, and ShowCallerInfo keeps the current ring
    // state "振铃2" while joining company and remark with CRLF.
    const std::vector<Case> cases = {
        {"ShowRing",
         [](WarnPresenter& w) { w.ShowRing("13800138000"); },
         {"振铃", "13800138000", "广东广州", "王五", "旧公司\r\n旧备注", "旧链接",
          "old.example.com", ""},
         false},
        {"ShowRingCount",
         [](WarnPresenter& w) { w.ShowRingCount(3); },
         {"振铃3", "02088887777", "广东广州", "王五", "旧公司\r\n旧备注", "旧链接",
          "old.example.com", ""},
         false},
        {"ShowIncoming",
         [](WarnPresenter& w) { w.ShowIncoming("075526261234"); },
         {"来电", "075526261234", "", "", "旧公司\r\n旧备注", "旧链接", "old.example.com", ""},
         false},
        {"ShowCallerInfo",
         [](WarnPresenter& w) {
             w.ShowCallerInfo("075526261234", "广东深圳", "李四", "某公司", "集团",
                              "crm.example.com/c?id=7", "客户主页", "备注");
         },
         {"振铃2", "075526261234", "广东深圳", "李四", "某公司\r\n备注", "客户主页",
          "crm.example.com/c?id=7", ""},
         false},
        {"ShowMissed",
         [](WarnPresenter& w) { w.ShowMissed(); },
         {"未接", "02088887777", "广东广州", "王五", "旧公司\r\n旧备注", "旧链接",
          "old.example.com", ""},
         true},
        {"ShowAnswered",
         [](WarnPresenter& w) { w.ShowAnswered(); },
         {"接听", "02088887777", "广东广州", "王五", "旧公司\r\n旧备注", "旧链接",
          "old.example.com", ""},
         false},
        {"ShowCallingOut",
         [](WarnPresenter& w) { w.ShowCallingOut("10086"); },
         {"呼出", "10086", "广东广州", "王五", "", "旧链接", "old.example.com", ""},
         false},
        {"ShowHungUp",
         [](WarnPresenter& w) { w.ShowHungUp(); },
         {"挂机", "02088887777", "广东广州", "王五", "旧公司\r\n旧备注", "旧链接",
          "old.example.com", ""},
         true},
    };
    // Each case gets a fresh window, so no case sees another's state.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto w = Make();
        // Every case starts from the same state: old caller information, ring count 2, hidden, and
        // the link hot.
        w->ShowCallerInfo("02088887777", "广东广州", "王五", "旧公司", "", "old.example.com",
                          "旧链接", "旧备注");
        w->ShowRingCount(2);
        w->HideWarn();
        w->MouseOverWeb(true);
        // Checks that the window starts hidden, so the visibility check that follows really tests
        // the Show operation.
        ASSERT_FALSE(w->visible());
        c.op(*w);
        WarnPresenter::Texts got = w->texts();
        // The timer text depends on timing, so it is cleared and left out of the comparison.
        got.timer.clear();
        EXPECT_EQ(got.state, c.expected.state);
        EXPECT_EQ(got.callerId, c.expected.callerId);
        EXPECT_EQ(got.area, c.expected.area);
        EXPECT_EQ(got.name, c.expected.name);
        EXPECT_EQ(got.company, c.expected.company);
        EXPECT_EQ(got.webCaption, c.expected.webCaption);
        EXPECT_EQ(got.webHint, c.expected.webHint);
        EXPECT_TRUE(w->visible());
        EXPECT_EQ(w->left(), kRight);
        EXPECT_EQ(w->top(), kBottom);
        EXPECT_FALSE(w->webHot());  // every Show makes the link blue again
        // Only ShowMissed and ShowHungUp start the slide.
        EXPECT_EQ(w->sliding(), c.slides);
    }
}

TEST_F(WarnFixture, PlacedByTheWorkAreaOfTheMoment) {
    auto w = Make();
    // The work area is changed after creation, so the placement below must come from the area at
    // the time of the Show: left 1920 + 1600 - kClientWidth.
    workArea = {1920, 24, 1600, 876};  // a second screen with a panel at its top
    w->ShowRing("1");
    EXPECT_EQ(w->left(), 1920 + 1600 - WarnPresenter::kClientWidth);
    EXPECT_EQ(w->top(), 24 + 876 - WarnPresenter::kClientHeight);
}

TEST_F(WarnFixture, TimerCountsFromEachRestart) {
    auto w = Make();
    // A first ring whose number is already known does not restart the timer.
    w->ShowRing("075526261234");
    EXPECT_EQ(w->texts().timer, "09:30:12");
    // A first ring without a number does.
    w->ShowRing("");
    EXPECT_EQ(w->texts().timer, "00:00:00");
    timers.Advance(4000);
    EXPECT_EQ(w->texts().timer, "00:00:04");
    w->ShowAnswered();
    // 3 h + 65 s + 50 ms, in 1 s steps with a last step of 50 ms, shows as 03:01:05. The 50 ms
    // stays below a second and does not show.
    timers.Advance(3 * 3600 * 1000 + 65 * 1000 + 50, 1000);
    EXPECT_EQ(w->texts().timer, "03:01:05");
    w->ShowHungUp();
    EXPECT_EQ(w->texts().timer, "00:00:00");
    timers.Advance(9000, 100);
    EXPECT_EQ(w->texts().timer, "00:00:09");  // it keeps counting after the call
    w->ShowCallingOut("10086");
    EXPECT_EQ(w->texts().timer, "00:00:00");
    // A clock set back shows no negative time.
    clock.advance(-60000);
    timers.Advance(100);
    EXPECT_EQ(w->texts().timer, "00:00:00");
}

TEST_F(WarnFixture, SlidesDownAtThirtyPixelsASecondAfterThreeSecondsRest) {
    // The timers and clock carry over between the two rounds; each round's window and its timer
    // are destroyed at the end of the round.
    for (const bool missed : {true, false}) {
        SCOPED_TRACE(missed ? "missed" : "hung up");
        auto w = Make();
        missed ? w->ShowMissed() : w->ShowHungUp();
        // Steps of 100 ms let the slide move in small increments. After 3 s of rest, one more
        // second moves the window down by 30 pixels.
        timers.Advance(3000, 100);
        EXPECT_EQ(w->top(), kBottom) << "rests 3 s";
        timers.Advance(1000, 100);
        EXPECT_EQ(w->top(), kBottom + 30);
        timers.Advance(10000, 100);
        // Below the work area it ends hidden: nothing of it stays on any screen.
        EXPECT_GE(w->top(), kWorkArea.top + kWorkArea.height);
        EXPECT_FALSE(w->visible());
        EXPECT_FALSE(w->sliding());
        const int gone = w->top();
        // Ten more seconds leave the top unchanged, showing the slide has stopped.
        timers.Advance(10000, 100);
        EXPECT_EQ(w->top(), gone);
        // The next Show brings it back and ends the slide.
        w->ShowRing("");
        EXPECT_EQ(w->top(), kBottom);
        timers.Advance(5000, 100);
        EXPECT_EQ(w->top(), kBottom);
    }
}

TEST_F(WarnFixture, DisabledWindowStaysOutOfSightButKeepsItsTexts) {
    auto w = Make();
    w->ShowRing("");
    w->SetEnabled(false);
    EXPECT_FALSE(w->visible());
    // While the window is disabled, the operations still update state and caller texts; they just
    // do not show it.
    w->ShowIncoming("075526261234");
    w->ShowCallerInfo("075526261234", "广东深圳", "李四", "某公司", "", "", "", "");
    w->ShowMissed();
    EXPECT_EQ(w->texts().state, "未接");
    EXPECT_EQ(w->texts().name, "李四");
    EXPECT_FALSE(w->visible());
    w->SetEnabled(true);
    EXPECT_FALSE(w->visible());  // enabling alone shows nothing
    w->ShowAnswered();
    EXPECT_EQ(w->left(), kRight);
    EXPECT_EQ(w->top(), kBottom);
}

TEST_F(WarnFixture, EachNewCallStateIsAnnouncedOnceWithNumberAndName) {
    auto w = Make();
    std::vector<std::string> heard;
    // Records an announcement only when announcements() grows, so each announcement is heard once.
    // An announcement joins state, number and name with a full-width comma.
    w->OnChanged = [&] {
        if (w->announcements() > static_cast<int>(heard.size()))
            heard.push_back(w->announcement());
    };
    w->ShowRing("");
    w->ShowRingCount(2);  // the ring count repeats the ringing: not again
    // A number arriving for the ringing call makes a new announcement, and the name from the
    // caller information makes another.
    w->ShowRing("13800138000");
    w->ShowCallerInfo("13800138000", "广东深圳", "李四", "某公司", "", "", "", "");
    w->ShowRingCount(3);
    w->Replace();  // placed again: nothing new to say
    w->ShowAnswered();
    w->ShowHungUp();
    w->SetEnabled(false);
    w->ShowCallingOut("10086");  // a disabled window says nothing
    EXPECT_EQ(heard,
              (std::vector<std::string>{"振铃", "振铃，13800138000", "振铃，13800138000，李四",
                                        "接听，13800138000，李四", "挂机，13800138000，李四"}));
}

TEST_F(WarnFixture, ClosingHidesUntilTheNextShow) {
    auto w = Make();
    w->ShowRing("1");
    w->CloseByUser();
    EXPECT_FALSE(w->visible());
    timers.Advance(500);
    EXPECT_FALSE(w->visible());
    w->ShowRingCount(2);
    EXPECT_TRUE(w->visible());
}

TEST_F(WarnFixture, WebLinkOpensItsHintAfterHttp) {
    auto w = Make();
    EXPECT_EQ(w->ClickWeb(), "http://");  // no caller information yet: an empty hint
    const std::string hints[] = {"crm.example.com/c?id=7", "a b.example.com", "say \"hi\"",
                                 std::string(5000, 'x')};
    for (const std::string& hint : hints) {
        w->ShowCallerInfo("1", "", "", "", "", hint, "主页", "");
        w->MouseOverWeb(true);
        EXPECT_TRUE(w->webHot());
        EXPECT_EQ(w->ClickWeb(), "http://" + hint);
        EXPECT_FALSE(w->webHot());  // a click makes it blue
    }
}

TEST_F(WarnFixture, WebFieldsLoseTheQuotesOfTheirJsonValues) {
    auto w = Make();
    // As the agent hands them over from the lookup's answer.
    w->ShowCallerInfo("1", "", "", "某公司", "", R"("crm.example.com/c?id=7")", R"("客户主页")",
                      R"("VIP 客户")");
    EXPECT_EQ(w->texts().webHint, "crm.example.com/c?id=7");
    EXPECT_EQ(w->texts().webCaption, "客户主页");
    EXPECT_EQ(w->texts().company, "某公司\r\nVIP 客户");
    EXPECT_EQ(w->ClickWeb(), "http://crm.example.com/c?id=7");
    // Quotes inside a text, or a lone one, stay.
    w->ShowCallerInfo("1", "", "", "", "", R"(a"b)", "\"", "");
    EXPECT_EQ(w->texts().webHint, R"(a"b)");
    EXPECT_EQ(w->texts().webCaption, "\"");
}

TEST_F(WarnFixture, ForwardsTheFiveWorkerMessagesAndNothingElse) {
    auto w = Make();
    const unsigned numbers[] = {WM_SHOW_MAIN,      WM_TRD_LOGIN,      WM_TRD_LOGOUT,
                                WM_TRD_LOG,        WM_TRD_CALLERINFO, WM_USER + 1,
                                WM_TRD_ENTERPRISE, WM_TRD_NETSTATE,   0};
    // Posting only queues the messages; none is handled until processPending runs the loop.
    for (unsigned n : numbers)
        platform::PostTextMessage(w->MessageHandle(), n, 7, "text " + std::to_string(n));
    EXPECT_TRUE(forwarded.empty());  // only on the loop's thread, in order
    loop.processPending();
    // Of the nine messages posted, five reach the forward callback, in order and with wParam and
    // text intact. The others are dropped, and the drops are logged by number.
    EXPECT_EQ(forwarded,
              (std::vector<std::string>{"1124,7,text 1124", "1134,7,text 1134", "1135,7,text 1135",
                                        "1136,7,text 1136", "1144,7,text 1144"}));
    EXPECT_TRUE(log.Has("message 1025 dropped"));
    EXPECT_TRUE(log.Has("message 1224 dropped"));
}

TEST_F(WarnFixture, MessagesForAClosedWindowAreDropped) {
    auto w = Make();
    const platform::TargetHandle handle = w->MessageHandle();
    // Queued before the presenter is destroyed: the message is not delivered, and posting to the
    // old handle afterwards fails.
    platform::PostTextMessage(handle, WM_TRD_CALLERINFO, 1, "late");
    w.reset();
    loop.processPending();
    EXPECT_TRUE(forwarded.empty());
    EXPECT_FALSE(platform::PostTextMessage(handle, WM_TRD_CALLERINFO, 1, "later"));
}

TEST(ElapsedText, FormatsAsATimeOfDay) {
    // ElapsedText drops milliseconds (999 gives 00:00:00), wraps at 24 hours (25 h gives 01:00:00)
    // and shows negative values as zero.
    EXPECT_EQ(ElapsedText(0), "00:00:00");
    EXPECT_EQ(ElapsedText(999), "00:00:00");
    EXPECT_EQ(ElapsedText(61'000), "00:01:01");
    EXPECT_EQ(ElapsedText(25LL * 3600 * 1000), "01:00:00");
    EXPECT_EQ(ElapsedText(-5), "00:00:00");
}

}  // namespace
