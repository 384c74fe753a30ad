// The notification window on an offscreen screen: its look, texts and place,
// the timer and the slide, the web link, closing, bad texts, and the window
// the agent makes through the factory during a call.
#include <gtest/gtest.h>

#include <QAccessible>

#include <QEnterEvent>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QScreen>

#include "DemoLine.h"
#include "TimedTimers.h"
#include "WindowTestSupport.h"
#include "client/callwindows/windows/TfmWarn.h"
#include "client/callwindows/windows/TfmWarnFactory.h"
#include "client/service/WindowMessages.h"
#include "platform/MessageBox.h"

using agent::TAgentPorts;
using agent::TRodiZerad;
using agent::TSimulatedSignal;
using callwindows::TfmWarn;
using callwindows::TfmWarnFactory;
using service::WM_TRD_CALLERINFO;
using service::WM_TRD_LOG;
using service::WM_TRD_NETSTATE;
using windowtest::LabelText;

namespace {

struct WarnWindow : ::testing::Test {
    // timers is initialised from clock, which is declared before it and so is already constructed.
    WarnWindow() : timers(clock) {
        windowtest::App();
        // The factory lives only in the constructor; only the window it made is kept.
        TfmWarnFactory factory(loop, &clock, [this] { return timers.Make(); });
        // Records each message the window hands on as "number,text", for
        // ForwardsTheWorkersMessagesOnTheLoop.
        auto made = factory.CreateNotifier([this](platform::Message& m) {
            forwarded.push_back(std::to_string(m.number) + "," + m.text());
        });
        // Takes ownership from the factory's pointer as a TfmWarn, so the tests can call its own
        // methods.
        warn.reset(dynamic_cast<TfmWarn*>(made.release()));
        // Records every address the window asks to open and answers with browser, so a test can
        // make the opening fail.
        warn->SetUrlOpener([this](const std::string& a) {
            opened.push_back(a);
            return browser;
        });
    }

    // The window's outer corner (its frame included) at the work area's corner.
    QPoint BottomRight() const {
        // The frame size is used only while the window is shown; a hidden window is placed by its
        // plain size. For example, a 1920x1040 work area at 0,0 with a 233x130 outer size gives
        // (1687, 910).
        const QRect area = warn->screen()->availableGeometry();
        const QSize outer = warn->isVisible() ? warn->frameGeometry().size() : warn->size();
        return {area.left() + area.width() - outer.width(),
                area.top() + area.height() - outer.height()};
    }

    // The timer label shows this clock's time of day while no call is timed, which is why it reads
    // 09:30:12 below.
    platform::FakeClock clock{{2024, 3, 15, 9, 30, 12, 0}};
    TestLog log{&clock};
    platform::ManualMessageLoop loop;
    TimedTimers timers;
    std::vector<std::string> forwarded;
    std::vector<std::string> opened;
    bool browser = true;  // the desktop opens what it is given
    std::unique_ptr<TfmWarn> warn;
};

// The window is visible at the corner right after the factory makes it.
TEST_F(WarnWindow, SmallToolWindowOnTopAtTheBottomRight) {
    EXPECT_EQ(warn->windowTitle().toStdString(), "Tallisk");
    EXPECT_EQ(warn->size(), QSize(233, 130));
    EXPECT_TRUE(warn->windowFlags().testFlag(Qt::Tool));
    EXPECT_TRUE(warn->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_TRUE(warn->isVisible());
    EXPECT_EQ(warn->pos(), BottomRight());
    EXPECT_EQ(LabelText(*warn, "lbTimer"), "09:30:12");
    for (const char* name :
         {"lbCallerID", "lbArea", "lbState", "lbTimer", "lbName", "lbCompany", "lbWeb"})
        EXPECT_NE(warn->findChild<QLabel*>(name), nullptr) << name;
}

TEST_F(WarnWindow, ShowsTheCallAndItsCallerInformation) {
    // Hidden first, to show that a ring brings the window back.
    warn->HideWarn();
    EXPECT_FALSE(warn->isVisible());
    warn->ShowRing("");
    warn->ShowIncoming("075526261234");
    warn->ShowCallerInfo("075526261234", "广东深圳", "李四", "某某科技有限公司", "集团",
                         "crm.example.com/c?id=7", "客户主页", "VIP 客户");
    // 12 s of fake time in 100 ms steps; the timer label then shows the call's length instead of
    // the time of day.
    timers.Advance(12000, 100);
    EXPECT_EQ(LabelText(*warn, "lbState"), "来电");
    EXPECT_EQ(LabelText(*warn, "lbCallerID"), "075526261234");
    EXPECT_EQ(LabelText(*warn, "lbArea"), "广东深圳");
    EXPECT_EQ(LabelText(*warn, "lbName"), "李四");
    // The company and the note are joined by CRLF; the Corp value "集团" does not appear in the
    // label.
    EXPECT_EQ(LabelText(*warn, "lbCompany"), "某某科技有限公司\r\nVIP 客户");
    EXPECT_EQ(LabelText(*warn, "lbWeb"), "客户主页");
    // The label shows the caption, and its tip holds the address.
    EXPECT_EQ(warn->findChild<QLabel*>("lbWeb")->toolTip().toStdString(), "crm.example.com/c?id=7");
    EXPECT_EQ(LabelText(*warn, "lbTimer"), "00:00:12");
    EXPECT_EQ(warn->pos(), BottomRight());
    EXPECT_TRUE(warn->isVisible());
    windowtest::Screenshot(*warn, "warn-caller-info");
    // A screen reader reads the window as an alert that names the call.
    QAccessibleInterface* alert = QAccessible::queryAccessibleInterface(warn.get());
    EXPECT_EQ(alert->role(), QAccessible::AlertMessage);
    // The name joins the state, the number and the caller's name with Chinese commas.
    EXPECT_EQ(alert->text(QAccessible::Name).toStdString(), "来电，075526261234，李四");
}

TEST_F(WarnWindow, SlidesOutOfTheScreenAfterAHangUp) {
    // After a hang-up the window holds still for 3 s, has moved 60 px down by 5 s, and is hidden
    // by 15 s.
    warn->ShowHungUp();
    const QPoint start = warn->pos();
    timers.Advance(3000, 100);
    EXPECT_EQ(warn->pos(), start);
    timers.Advance(2000, 100);
    EXPECT_EQ(warn->pos(), start + QPoint(0, 60));
    timers.Advance(10000, 100);
    EXPECT_FALSE(warn->isVisible()) << "the slide ends hidden";
    // A new ring puts the window back at the corner after the slide.
    warn->ShowRing("1");
    EXPECT_EQ(warn->pos(), BottomRight());
}

TEST_F(WarnWindow, DisabledWhileShownGoesOutOfSightAndStays) {
    warn->ShowRing("1");
    // Disabling hides the window at once, and later updates fill the labels without showing it.
    warn->SetEnabled(false);
    EXPECT_FALSE(warn->isVisible());
    warn->ShowRingCount(2);
    warn->ShowCallerInfo("1", "广东深圳", "李四", "", "", "", "", "");
    EXPECT_FALSE(warn->isVisible());
    EXPECT_EQ(LabelText(*warn, "lbState"), "振铃2");
    EXPECT_EQ(LabelText(*warn, "lbName"), "李四");
    warn->SetEnabled(true);
    warn->ShowAnswered();
    // Once enabled again, the next state change shows the window at the corner.
    EXPECT_EQ(warn->pos(), BottomRight());
}

TEST_F(WarnWindow, WebLinkTurnsRedUnderTheMouseAndOpensHttpPlusItsHint) {
    auto* web = warn->findChild<QLabel*>("lbWeb");
    // The link's style sheet names blue at rest and red while the mouse is over it.
    EXPECT_NE(web->styleSheet().indexOf("blue"), -1);
    QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), QPointF(2, 2));
    QApplication::sendEvent(web, &enter);
    EXPECT_NE(web->styleSheet().indexOf("red"), -1);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(web, &leave);
    EXPECT_NE(web->styleSheet().indexOf("blue"), -1);

    auto click = [&] {
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(2, 2), QPointF(2, 2), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QMouseEvent release(QEvent::MouseButtonRelease, QPointF(2, 2), QPointF(2, 2),
                            Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(web, &press);
        QApplication::sendEvent(web, &release);
    };
    click();  // before any caller information: an empty hint
    warn->ShowCallerInfo("1", "", "", "", "", "a b\"c'.example.com", "主页", "");
    QApplication::sendEvent(web, &enter);
    click();
    // After a click the link is blue again, although no leave event came after the enter.
    EXPECT_NE(web->styleSheet().indexOf("blue"), -1);
    EXPECT_EQ(opened, (std::vector<std::string>{"http://", "http://a b\"c'.example.com"}));
}

TEST_F(WarnWindow, AWebLinkNothingCanOpenSaysSo) {
    // The recording box is installed for the whole process and is removed again at the end of the
    // test.
    auto box = std::make_shared<platform::RecordingMessageBox>();
    platform::SetMessageBoxPort(box);
    warn->ShowCallerInfo("1", "", "", "", "", "crm.example.com", "主页", "");
    auto* web = warn->findChild<QLabel*>("lbWeb");
    // Only a release is sent here; it alone opens the link.
    const auto click = [&] {
        QMouseEvent release(QEvent::MouseButtonRelease, QPointF(2, 2), QPointF(2, 2),
                            Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(web, &release);
    };
    click();
    // When the opener succeeds, no box appears.
    EXPECT_TRUE(box->texts().empty());
    browser = false;
    click();
    EXPECT_EQ(box->texts(), std::vector<std::string>{"无法打开网页链接 http://crm.example.com"});
    platform::SetMessageBoxPort(nullptr);
}

TEST_F(WarnWindow, ClosingOnlyHides) {
    warn->ShowRing("1");
    // close() reports false and the window is hidden, yet the next state change shows it again at
    // the corner.
    EXPECT_FALSE(warn->close());
    EXPECT_FALSE(warn->isVisible());
    warn->ShowRingCount(2);
    EXPECT_TRUE(warn->isVisible());
    EXPECT_EQ(warn->pos(), BottomRight());
}

TEST_F(WarnWindow, BadCallerTextsKeepTheWindowWhole) {
    // 4000 characters, invalid UTF-8 bytes and an embedded NUL, none of which may change the
    // window's size or place.
    const std::string longText(4000, 'W');
    warn->ShowCallerInfo(longText, longText, "\xff\xfe名字\xc3", "", "", "", "", "");
    warn->ShowCallerInfo("", "", "", longText + "\n" + longText, "", "", longText, "\x80");
    warn->ShowRing(
        std::string("12\0"
                    "34",
                    5));
    EXPECT_EQ(warn->size(), QSize(233, 130));
    EXPECT_EQ(warn->pos(), BottomRight());
    const QString caller = warn->findChild<QLabel*>("lbCallerID")->text();
    // A 4000-character caller number shows as at most 40 characters.
    EXPECT_LE(caller.size(), 40);  // cut to the label, the whole text in its tip
    windowtest::Screenshot(*warn, "warn-bad-texts");
}

TEST_F(WarnWindow, ForwardsTheWorkersMessagesOnTheLoop) {
    // Posting only queues the messages; they run on loop.processPending().
    platform::PostTextMessage(warn->MessageHandle(), WM_TRD_CALLERINFO, 1, "answer");
    platform::PostTextMessage(warn->MessageHandle(), WM_TRD_NETSTATE, 1, "");
    platform::PostTextMessage(warn->MessageHandle(), WM_TRD_LOG, 0, "line");
    loop.processPending();
    // The net-state message is not handed on; the other two reach the callback in the order they
    // were posted.
    EXPECT_EQ(forwarded, (std::vector<std::string>{"1144,answer", "1136,line"}));
}

// The agent makes its window through the factory and drives it through a call.
TEST(WarnWindowOfTheAgent, CreatedHiddenThenFollowsASimulatedCall) {
    windowtest::App();
    DemoLine line;  // makes headless windows; this agent gets the real one
    // The factory uses the line's loop, so processPending on line.loop later delivers the worker's
    // message to this window.
    TfmWarnFactory factory(line.loop, &line.clock, [&] { return line.timers.Make(); });
    TAgentPorts ports;
    ports.clock = &line.clock;
    ports.createTimer = [&] { return line.timers.Make(); };
    ports.notifiers = &factory;
    ports.programFolder = line.program.folder();
    TRodiZerad agent(std::move(ports));
    agent.InitAgent();
    // The agent's notifier is the window made through the factory, so it casts to TfmWarn.
    auto* warn = dynamic_cast<TfmWarn*>(agent.Notifier());
    ASSERT_NE(warn, nullptr);
    // Unlike the fixture's window, which is visible once made, this one is hidden after InitAgent.
    EXPECT_FALSE(warn->isVisible());

    agent.StartDemo();
    agent.SimulateEvent(TSimulatedSignal::Ring, "");
    agent.SimulateEvent(TSimulatedSignal::Number, "075526261234");
    EXPECT_EQ(LabelText(*warn, "lbState"), "来电");
    // The caller information arrives as the lookup worker's message.
    platform::PostTextMessage(
        warn->MessageHandle(), WM_TRD_CALLERINFO, agent.Call().CallSeq,
        R"({"State":1000,"Province":"广东","City":"深圳","ClientName":"李四",)"
        R"("CompanyName":"某某科技有限公司","Corp":"集团","urlHost":"crm.example.com",)"
        R"("urlCaption":"客户主页","sNote":"VIP 客户"})");
    line.loop.processPending();
    EXPECT_EQ(LabelText(*warn, "lbName"), "李四");
    EXPECT_EQ(LabelText(*warn, "lbArea"), "广东深圳");
    EXPECT_EQ(LabelText(*warn, "lbWeb"), "客户主页");
    EXPECT_EQ(LabelText(*warn, "lbCompany"), "某某科技有限公司\r\nVIP 客户");
    agent.SimulateEvent(TSimulatedSignal::OffHook, "");
    // 65 s of fake time in 500 ms steps makes the call's length 00:01:05.
    line.timers.Advance(65000, 500);
    EXPECT_EQ(LabelText(*warn, "lbState"), "接听");
    EXPECT_EQ(LabelText(*warn, "lbTimer"), "00:01:05");
    windowtest::Screenshot(*warn, "warn-answered-call");
    agent.SimulateEvent(TSimulatedSignal::OnHook, "");
    EXPECT_FALSE(warn->isVisible());  // the simulator's hang-up hides it
}

}  // namespace
