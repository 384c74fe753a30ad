// The pop-up manager over recording browsers: IDs, reuse, captions, the event cache and its
// flush, work end, closing tabs and crashed pages.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "client/webhost/TCallDialogs.h"
#include "client/webhost/tests/RecordingBrowser.h"
#include "platform/Clock.h"

namespace webhost {
namespace {

using testing::RecordingPopupHost;

// The tests expect each page load to be this address with "&RANDOM=123" appended, both on first
// open and on every crash reload.
const std::string kUrl =
    "http://127.0.0.1:8081/Modules/CallPopup.aspx?EnterpriseID=1&UserAccount=a&PWD=X";
// The tests use this ActID 3 bridge command as the page's readiness signal. Navigating to it
// flushes every held event in firing order, even though its HandleID is 0 rather than the pop-up's
// ID.
const std::string kReady =
    R"(http://quorvel-bridge.invalid/ACTION?JSON={"HandleID":0,"ActID":3,"sParam":""})";

// Builds the ActID 1 command for one handle, with the JSON percent-encoded. The manager acts on
// it, so the command is decoded before it is parsed.
std::string WorkEnd(int id) {
    return "http://quorvel-bridge.invalid/ACTION?JSON=%7B%22HandleID%22:" + std::to_string(id) +
           ",%22ActID%22:1,%22sParam%22:%22%22%7D";
}

// The manager takes host_ and clock_ by reference, so they are declared above dialogs_ and are
// constructed before it.
class CallDialogsTest : public ::testing::Test {
  protected:
    platform::FakeClock clock_;
    RecordingPopupHost host_;
    TCallDialogs dialogs_{host_, clock_, kUrl};

    // Dereferences the pane's browser without a check, so the ID must belong to a pop-up that was
    // opened through host_.
    testing::RecordingBrowser& Browser(int id) { return *host_.Pane(id).browser; }
};

TEST_F(CallDialogsTest, EventsBeforeReadyAreHeldAndDeliveredInOrder) {
    // Pop-up IDs start at 11 and count up; later tests get 12 and 13.
    const int id = dialogs_.OpenPopup(0, "13800138000");
    EXPECT_EQ(id, 11);
    ASSERT_EQ(Browser(id).loads, std::vector<std::string>{kUrl + "&RANDOM=123"});

    // The page is not ready yet, so these three events are cached instead of run as scripts.
    dialogs_.FireToCurrent(PageEvent::CallerId, R"({"CALLERID":"13800138000"})");
    dialogs_.FireToCurrent(PageEvent::Answer, "");
    dialogs_.FireToCurrent(PageEvent::Record, R"({"VOCID":"{V}"})");
    EXPECT_TRUE(Browser(id).scripts.empty());
    // The log line for a cached event gives the page event's number (5 for Record) and its
    // parameter unchanged.
    EXPECT_EQ(host_.logView.back(), "[09:30:12] 缓存一个事件 Event:5 sParam:{\"VOCID\":\"{V}\"}");

    // A finished load does not make the page ready. Only the bridge command does, which the next
    // check shows.
    Browser(id).FinishLoad();
    EXPECT_TRUE(Browser(id).scripts.empty()) << "a finished load alone is no readiness";

    // Navigate returns true when the manager cancels the navigation, as it does for bridge
    // commands, and false when the page may follow the address.
    EXPECT_TRUE(Browser(id).Navigate(kReady));
    const std::vector<std::string> delivered = {
        R"(onKTAEvent(2,11,'{\"CALLERID\":\"13800138000\"}');)",
        "onKTAEvent(4,11,'');",
        R"(onKTAEvent(5,11,'{\"VOCID\":\"{V}\"}');)",
    };
    EXPECT_EQ(Browser(id).scripts, delivered);
    // The flush writes one count line and then one line per event, so with three events the count
    // line is fourth from the end.
    EXPECT_EQ(host_.logView[host_.logView.size() - 4], "延时发送 3 个缓冲事件.");
    EXPECT_EQ(host_.logView.back(), "发送缓冲事件: " + delivered[2]);

    dialogs_.FireToCurrent(PageEvent::Onhook, "");
    // With nothing held, the event runs at once and the log shows the no-buffered-events line
    // instead.
    EXPECT_EQ(host_.logView.back(), "无缓冲的事件");
    EXPECT_EQ(Browser(id).scripts.back(), "onKTAEvent(6,11,'');");
    // The caption is ">" for kind 0, then the number, then a label for the last event.
    EXPECT_EQ(host_.Pane(id).caption, ">13800138000 挂机");
}

// Kinds 0 and 1 give a ">" prefix and kinds 2 and 3 give "<". A Record event adds no label after
// the number.
TEST_F(CallDialogsTest, CaptionsFollowTheNumberKindAndTheLastEvent) {
    const struct {
        int kind;
        PageEvent event;
        const char* caption;
    } cases[] = {{0, PageEvent::Answer, ">555 通话"},
                 {1, PageEvent::Ring, ">555 振铃"},
                 {2, PageEvent::Onhook, "<555 挂机"},
                 {3, PageEvent::Unanswer, "<555 未接"},
                 {0, PageEvent::Record, ">555"}};
    // Every case opens a new pop-up, and FireToCurrent reaches the one opened last.
    for (const auto& c : cases) {
        const int id = dialogs_.OpenPopup(c.kind, "555");
        dialogs_.FireToCurrent(c.event, "");
        EXPECT_EQ(host_.Pane(id).caption, c.caption);
    }
}

TEST_F(CallDialogsTest, TheOnlyFinishedPopupIsKeptAndReusedWithItsId) {
    const int id = dialogs_.OpenPopup(0, "---");
    Browser(id).Navigate(kReady);
    // Ending the work of the only pop-up keeps it open and flags it as finished instead of closing
    // it.
    EXPECT_TRUE(Browser(id).Navigate(WorkEnd(id)));
    ASSERT_EQ(dialogs_.Count(), 1u);
    EXPECT_TRUE(host_.Pane(id).open);
    EXPECT_TRUE(dialogs_.FindPopup(id)->WorkEnd());

    // Opening again returns the same ID, clears the finished flag and rewrites the caption, with
    // no second page load.
    EXPECT_EQ(dialogs_.OpenPopup(0, "13900001111"), id);
    EXPECT_FALSE(dialogs_.FindPopup(id)->WorkEnd());
    EXPECT_EQ(host_.Pane(id).caption, ">13900001111");
    EXPECT_EQ(Browser(id).loads.size(), 1u) << "a reused pop-up keeps its page";
    dialogs_.FireToCurrent(PageEvent::CallerId, "x");
    // Readiness survives reuse, so the event runs straight away as a script.
    EXPECT_EQ(Browser(id).scripts.back(), "onKTAEvent(2,11,'x');") << "and its readiness";
}

TEST_F(CallDialogsTest, WithTwoPopupsWorkEndClosesThatOneAndIdsAreNeverReused) {
    const int first = dialogs_.OpenPopup(0, "1");
    const int second = dialogs_.OpenPopup(0, "2");
    EXPECT_EQ(second, 12);
    // A command names its target by HandleID, so the second pop-up's page ends the first pop-up's
    // work.
    EXPECT_TRUE(Browser(second).Navigate(WorkEnd(first)));  // any page may end any pop-up's work
    EXPECT_FALSE(host_.Pane(first).open);
    EXPECT_EQ(dialogs_.Ids(), std::vector<int>{second});
    // The current pop-up is the one that remains.
    EXPECT_EQ(dialogs_.Current()->ID(), second);

    // ID 11 is closed, yet the next pop-up gets 13: IDs keep counting and are not handed out
    // again.
    EXPECT_EQ(dialogs_.OpenPopup(0, "3"), 13);
    EXPECT_TRUE(Browser(13).Navigate(WorkEnd(13)));
    // Closing the current pop-up leaves no current one even though 12 is still open, so the next
    // event reaches nobody.
    EXPECT_EQ(dialogs_.Current(), nullptr) << "the current pop-up closed";
    dialogs_.FireToCurrent(PageEvent::Answer, "");  // logged and dropped
    EXPECT_TRUE(Browser(second).scripts.empty());
}

TEST_F(CallDialogsTest, UnknownHandleAndUnknownCommandsChangeNothing) {
    const int id = dialogs_.OpenPopup(0, "1");
    dialogs_.OpenPopup(0, "2");
    // An unknown handle, an unknown ActID and malformed JSON are all cancelled without effect;
    // only a non-bridge address is allowed to load.
    EXPECT_TRUE(Browser(id).Navigate(WorkEnd(999)));
    EXPECT_TRUE(Browser(id).Navigate(
        R"(http://quorvel-bridge.invalid/ACTION?JSON={"HandleID":11,"ActID":42,"sParam":""})"));
    EXPECT_TRUE(Browser(id).Navigate("http://quorvel-bridge.invalid/ACTION?JSON={broken"))
        << "a broken command is cancelled, never followed";
    EXPECT_FALSE(Browser(id).Navigate("http://127.0.0.1/elsewhere"));
    EXPECT_EQ(dialogs_.Count(), 2u);
    // None of these commands made the page ready.
    EXPECT_FALSE(dialogs_.FindPopup(id)->Ready());
}

TEST_F(CallDialogsTest, PlayCommandsGoToTheirOwnPopup) {
    const int a = dialogs_.OpenPopup(0, "1");
    const int b = dialogs_.OpenPopup(0, "2");
    // ActID 2 sends sParam to the pane named by HandleID, and each pane keeps the order its plays
    // arrived in.
    Browser(a).Navigate(
        R"(http://quorvel-bridge.invalid/ACTION?JSON={"HandleID":11,"ActID":2,"sParam":"{V1}"})");
    Browser(a).Navigate(
        R"(http://quorvel-bridge.invalid/ACTION?JSON={"HandleID":11,"ActID":2,"sParam":"{V2}"})");
    Browser(b).Navigate(
        R"(http://quorvel-bridge.invalid/ACTION?JSON={"HandleID":12,"ActID":2,"sParam":"{V3}"})");
    EXPECT_EQ(host_.Pane(a).played, (std::vector<std::string>{"{V1}", "{V2}"}));
    EXPECT_EQ(host_.Pane(b).played, std::vector<std::string>{"{V3}"});
}

TEST_F(CallDialogsTest, TheLastTabRefusesToCloseAndAClosedCurrentTabDropsEvents) {
    const int a = dialogs_.OpenPopup(0, "1");
    // The only open tab cannot be closed.
    EXPECT_FALSE(dialogs_.CloseTab(a));
    EXPECT_TRUE(host_.Pane(a).open);
    const int b = dialogs_.OpenPopup(0, "2");
    Browser(b).Navigate(kReady);
    EXPECT_TRUE(dialogs_.CloseTab(b));
    EXPECT_FALSE(host_.Pane(b).open);
    // Closing the current tab clears Current. The Onhook that follows is neither run nor cached on
    // the remaining pop-up.
    EXPECT_EQ(dialogs_.Current(), nullptr);
    dialogs_.FireToCurrent(PageEvent::Onhook, "");
    EXPECT_TRUE(host_.Pane(a).browser->scripts.empty());
    EXPECT_EQ(dialogs_.FindPopup(a)->CachedEvents(), 0u) << "dropped, not cached";
}

TEST_F(CallDialogsTest, APageIsRequestedOnlyOnceTheMainWindowShows) {
    // While the host is not showing, opening a pop-up loads no page. The first event fired after
    // it shows starts exactly one load.
    host_.showing = false;
    const int id = dialogs_.OpenPopup(0, "1");
    EXPECT_TRUE(Browser(id).loads.empty());
    dialogs_.FireToCurrent(PageEvent::CallerId, "a");
    EXPECT_TRUE(Browser(id).loads.empty());
    host_.showing = true;
    dialogs_.FireToCurrent(PageEvent::Answer, "");
    EXPECT_EQ(Browser(id).loads.size(), 1u);
    dialogs_.FireToCurrent(PageEvent::Onhook, "");
    EXPECT_EQ(Browser(id).loads.size(), 1u);
    Browser(id).Navigate(kReady);
    // Three scripts run: the CallerId fired while hidden, plus the Answer and the Onhook, all
    // flushed in order once the page is ready.
    EXPECT_EQ(Browser(id).scripts.size(), 3u);
}

TEST_F(CallDialogsTest, ACrashedPageIsReloadedAndHoldsEventsUntilReadyAgain) {
    const int id = dialogs_.OpenPopup(0, "1");
    Browser(id).Navigate(kReady);
    dialogs_.FireToCurrent(PageEvent::CallerId, "a");
    ASSERT_EQ(Browser(id).scripts.size(), 1u);

    // A renderer crash reloads the page (second load) and drops readiness, so the next event is
    // held.
    Browser(id).KillRenderer();
    EXPECT_EQ(Browser(id).loads.size(), 2u);
    EXPECT_FALSE(dialogs_.FindPopup(id)->Ready());
    dialogs_.FireToCurrent(PageEvent::Answer, "");
    EXPECT_EQ(Browser(id).scripts.size(), 1u);
    Browser(id).Navigate(kReady);
    EXPECT_EQ(Browser(id).scripts.back(), "onKTAEvent(4,11,'');");

    // A page that keeps crashing: three reloads a minute, then it is left with a message.
    Browser(id).KillRenderer();
    // Counting the crash at the start, this is the third crash within the minute, and it still
    // reloads: four loads in all.
    Browser(id).KillRenderer();
    EXPECT_EQ(Browser(id).loads.size(), 4u);
    // The fourth crash in the same minute gets no reload; the pane gets a failure message instead.
    Browser(id).KillRenderer();
    EXPECT_EQ(Browser(id).loads.size(), 4u);
    EXPECT_FALSE(host_.Pane(id).failure.empty());
    dialogs_.FireToCurrent(PageEvent::Onhook, "");  // still held, the call goes on
    // The one held event is the Onhook; the Answer was flushed when the reloaded page became
    // ready.
    EXPECT_EQ(dialogs_.FindPopup(id)->CachedEvents(), 1u);
}

TEST_F(CallDialogsTest, CrashReloadsAreCountedPerMinute) {
    const int id = dialogs_.OpenPopup(0, "1");
    // Three crashes at one time make loads 2 to 4. After the fake clock moves 60000 ms, the fourth
    // crash reloads again (load 5) with no failure, so the count covers one minute.
    for (int i = 0; i < 3; ++i)
        Browser(id).KillRenderer();
    clock_.advance(60000);
    Browser(id).KillRenderer();
    EXPECT_EQ(Browser(id).loads.size(), 5u);
    EXPECT_TRUE(host_.Pane(id).failure.empty());
}

TEST_F(CallDialogsTest, APageThatNavigatesAwayHoldsEventsUntilTheNextPageIsReady) {
    const int id = dialogs_.OpenPopup(0, "1");
    // Loading its own pop-up address is followed normally and does not count as leaving.
    EXPECT_FALSE(Browser(id).Navigate(kUrl + "&RANDOM=123"));  // its own load
    Browser(id).Navigate(kReady);
    dialogs_.FireToCurrent(PageEvent::CallerId, "a");
    // Any other address is allowed to load but drops readiness and logs a line that starts with
    // the navigated-away text.
    EXPECT_FALSE(Browser(id).Navigate("http://127.0.0.1:8081/elsewhere.aspx"));
    EXPECT_FALSE(dialogs_.FindPopup(id)->Ready());
    EXPECT_EQ(host_.logView.back().rfind("会话页面转到新地址", 0), 0u);
    dialogs_.FireToCurrent(PageEvent::Onhook, "");
    EXPECT_EQ(Browser(id).scripts.size(), 1u);
    Browser(id).Navigate(kReady);
    // The Onhook held during the new page load is flushed once that page signals readiness.
    EXPECT_EQ(Browser(id).scripts.back(), "onKTAEvent(6,11,'');");
}

TEST_F(CallDialogsTest, ANeverReadyPageKeepsItsEventsAndTheManagerFreesThem) {
    // The test builds its own manager so it can destroy it partway through.
    auto dialogs = std::make_unique<TCallDialogs>(host_, clock_, kUrl);
    const int id = dialogs->OpenPopup(0, "1");
    // Five hundred events of 100 characters each are all held; the test sets no cap up to that
    // count.
    for (int i = 0; i < 500; ++i)
        dialogs->FireToCurrent(PageEvent::CallerId, std::string(100, 'x'));
    EXPECT_EQ(dialogs->FindPopup(id)->CachedEvents(), 500u);
    // Destroying the manager closes its panes, along with the events they hold.
    dialogs.reset();
    EXPECT_FALSE(host_.Pane(id).open);
}

}  // namespace
}  // namespace webhost
