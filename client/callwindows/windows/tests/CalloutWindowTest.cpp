// The dial pad on an offscreen screen over a real agent on the simulated
// line: folding, the hook picture, keys, the keyboard, pasting and dialling.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QClipboard>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include "DemoLine.h"
#include "WindowTestSupport.h"
#include "client/callwindows/windows/TfmCallout.h"
#include "tests/support/AccessibleControls.h"

using agent::EventCode;
using agent::TAgentEvent;
using agent::TSimulatedSignal;
using callwindows::TfmCallout;

namespace {

// The pad is built before OnDevEvent is set because the handler calls it, and StartDemo comes last
// so events from starting reach both the log and the pad.
struct PadWindow : ::testing::Test {
    PadWindow() {
        windowtest::App();
        pad = std::make_unique<TfmCallout>(*line.agent);
        // Logs each event as "code,iParam,sParam", e.g. "8,2,1", then forwards it to the pad as
        // the main window does.
        line.agent->OnDevEvent = [this](const TAgentEvent& e) {
            line.events.push_back(std::to_string(EventCode(e.MyEvt)) + "," +
                                  std::to_string(e.iParam) + "," + e.sParam);
            pad->HandleAgentEvent(e);
        };
        line.agent->StartDemo();
    }
    // Finds a control by object name; null when there is none.
    template <typename T>
    T* Child(const char* name) {
        return pad->findChild<T*>(name);
    }
    // isHidden reads the control's own hidden flag, so this works before the pad window itself is
    // shown.
    bool Shown(const char* name) { return !Child<QWidget>(name)->isHidden(); }
    std::string Number() { return Child<QLineEdit>("eTelNo")->text().toStdString(); }

    DemoLine line;
    std::unique_ptr<TfmCallout> pad;
};

TEST_F(PadWindow, StartsFoldedOnHookAndKeepsItsStateBetweenOpenings) {
    pad->ShowPad();
    EXPECT_EQ(pad->windowTitle().toStdString(), "拨号盘");
    EXPECT_TRUE(pad->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_TRUE(pad->isVisible());
    // Folded height is 95 pixels; unfolded it is 203.
    EXPECT_EQ(pad->height(), 95);
    EXPECT_FALSE(Shown("btnDTMF1"));
    EXPECT_TRUE(Shown("tbShow"));
    EXPECT_FALSE(Shown("tbHide"));
    EXPECT_TRUE(Shown("ImgOnHook"));
    EXPECT_FALSE(Shown("imgOffhook"));
    EXPECT_EQ(Child<QLabel>("slbPlsOffhook")->text().toStdString(), "请先摘机!");
    EXPECT_EQ(Child<QPushButton>("btnCallout")->text().toStdString(), "拨 号");
    windowtest::Screenshot(*pad, "pad-folded");

    Child<QToolButton>("tbShow")->click();
    EXPECT_EQ(pad->height(), 203);
    EXPECT_TRUE(Shown("btnDTMF1"));
    EXPECT_TRUE(Shown("btnDTMF3"));
    EXPECT_TRUE(Shown("tbHide"));
    EXPECT_FALSE(Shown("tbShow"));
    windowtest::Flush();
    // The keypad's rows as on a telephone, with their tags.
    const char* rows[4][3] = {{"btnDTMF1", "btnDTMF2", "btnDTMF3"},
                              {"btnDTMF4", "btnDTMF5", "btnDTMF6"},
                              {"btnDTMF7", "btnDTMF8", "btnDTMF9"},
                              {"btnDTMFStar", "btnDTMF0", "btnDTMFCross"}};
    const char* captions[4][3] = {
        {"1", "2", "3"}, {"4", "5", "6"}, {"7", "8", "9"}, {"*", "0", "#"}};
    // "0", "*" and "#" carry tags 10, 11 and 12; the pad keeps keys by tag - 1.
    const int tags[4][3] = {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}, {11, 10, 12}};
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 3; ++c) {
            auto* key = Child<QPushButton>(rows[r][c]);
            ASSERT_NE(key, nullptr) << rows[r][c];
            EXPECT_EQ(key->text().toStdString(), captions[r][c]);
            EXPECT_EQ(key->property("tag").toInt(), tags[r][c]);
            // Keys in a row share a y and move right; each row lies below the one above.
            if (c > 0) {
                auto* left = Child<QPushButton>(rows[r][c - 1]);
                EXPECT_EQ(key->y(), left->y());
                EXPECT_GT(key->x(), left->x());
            }
            if (r > 0) {
                EXPECT_GT(key->y(), Child<QPushButton>(rows[r - 1][c])->y());
            }
        }
    }
    windowtest::Screenshot(*pad, "pad-unfolded");

    // The fold state lasts across hiding and the next ShowPad, folded or unfolded.
    pad->hide();
    pad->ShowPad();  // the second opening shows the same, unfolded pad
    EXPECT_EQ(pad->height(), 203);
    Child<QToolButton>("tbHide")->click();
    EXPECT_EQ(pad->height(), 95);
    EXPECT_FALSE(Shown("btnDTMF1"));
    pad->hide();
    pad->ShowPad();
    EXPECT_EQ(pad->height(), 95);
}

TEST_F(PadWindow, ReadsWithNamesAndEscapeCloses) {
    pad->ShowPad();
    for (const char* fold : {"tbShow", "tbHide"}) {
        // After each fold click, whichever controls then show must all have accessible names.
        Child<QToolButton>(fold)->click();
        EXPECT_EQ(testsupport::UnnamedControls(*pad), std::vector<std::string>{}) << fold;
    }
    const auto name = [&](const char* control) {
        return QAccessible::queryAccessibleInterface(Child<QWidget>(control))
            ->text(QAccessible::Name)
            .toStdString();
    };
    EXPECT_EQ(name("tbClear"), "清除");
    EXPECT_EQ(name("tbShow"), "展开");
    EXPECT_EQ(name("eTelNo"), "电话号码");
    EXPECT_EQ(name("btnDTMFStar"), "*");
    // Escape in the number field hides the whole pad.
    QTest::keyClick(Child<QLineEdit>("eTelNo"), Qt::Key_Escape);
    EXPECT_FALSE(pad->isVisible());
}

TEST_F(PadWindow, HookPictureFollowsTheLine) {
    line.agent->SimulateEvent(TSimulatedSignal::OffHook, "");  // the agent lifts the receiver
    EXPECT_TRUE(Shown("imgOffhook"));
    EXPECT_FALSE(Shown("ImgOnHook"));
    EXPECT_FALSE(Shown("slbPlsOffhook"));
    pad->SetExpanded(true);
    windowtest::Screenshot(*pad, "pad-off-hook");
    line.agent->SimulateEvent(TSimulatedSignal::OnHook, "");
    EXPECT_TRUE(Shown("ImgOnHook"));
    EXPECT_FALSE(Shown("imgOffhook"));
    EXPECT_TRUE(Shown("slbPlsOffhook"));
    // An incoming call answered lifts it too.
    line.agent->SimulateEvent(TSimulatedSignal::Ring, "");
    line.agent->SimulateEvent(TSimulatedSignal::Number, "13800138000");
    EXPECT_TRUE(Shown("ImgOnHook"));
    line.agent->SimulateEvent(TSimulatedSignal::OffHook, "");
    EXPECT_TRUE(Shown("imgOffhook"));
}

TEST_F(PadWindow, OnHookKeysOnlyEditAndDialShowsTheHint) {
    pad->SetExpanded(true);
    pad->ShowPad();
    auto* field = Child<QLineEdit>("eTelNo");
    Child<QPushButton>("btnDTMF1")->click();
    Child<QPushButton>("btnDTMF0")->click();
    // On hook, letters and "-" are dropped, so "086a-b#" appended to "10" gives "10086#".
    QTest::keyClicks(field, "086a-b#");
    EXPECT_EQ(Number(), "10086#");
    QTest::keyClick(field, Qt::Key_Backspace);
    EXPECT_EQ(Number(), "10086");
    // A button with the focus passes typed keys on to the pad.
    QTest::keyClicks(Child<QPushButton>("btnCallout"), "12");
    QTest::keyClick(Child<QPushButton>("btnCallout"), Qt::Key_Backspace);
    EXPECT_EQ(Number(), "100861");
    line.events.clear();
    // Dialling on hook sends nothing to the agent and highlights the lift hint instead.
    Child<QPushButton>("btnCallout")->click();
    EXPECT_TRUE(line.events.empty());
    EXPECT_NE(Child<QLabel>("slbPlsOffhook")->styleSheet().indexOf("background"), -1);
    windowtest::Screenshot(*pad, "pad-please-lift");
    Child<QToolButton>("tbClear")->click();
    EXPECT_EQ(Number(), "");
}

TEST_F(PadWindow, OffHookDialsTheFieldAsAHandDialledNumber) {
    auto* field = Child<QLineEdit>("eTelNo");
    // Pasting keeps only the digits: "(0755) 2626-1234" becomes "075526261234".
    QApplication::clipboard()->setText("(0755) 2626-1234");
    QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(Number(), "075526261234");
    line.agent->SimulateEvent(TSimulatedSignal::OffHook, "");
    line.events.clear();
    // Return sends 14 events: one per digit of the 12-digit number (indices 0 to 11), then two
    // carrying the whole number followed by "|".
    QTest::keyClick(field, Qt::Key_Return);
    ASSERT_EQ(line.events.size(), 14u) << ::testing::PrintToString(line.events);
    EXPECT_EQ(line.events[0], "8,2,0");
    EXPECT_TRUE(line.events[12].starts_with("3,2,075526261234|")) << line.events[12];
    EXPECT_TRUE(line.events[13].starts_with("10,2,075526261234|")) << line.events[13];
    // During the conversation a key sends its tone at once.
    line.events.clear();
    pad->SetExpanded(true);
    Child<QPushButton>("btnDTMFCross")->click();
    QTest::keyClicks(field, "1");
    EXPECT_EQ(line.events, (std::vector<std::string>{"8,2,#", "8,2,1"}));
}

TEST_F(PadWindow, KeysTypedOffHookAreNotDialledAgainByReturn) {
    auto* field = Child<QLineEdit>("eTelNo");
    line.agent->SimulateEvent(TSimulatedSignal::OffHook, "");
    line.events.clear();
    // Digits typed off hook go out as typed; Return and the dial button must not send them a
    // second time, and Backspace cannot remove them.
    QTest::keyClicks(field, "13800138000");
    QTest::keyClick(field, Qt::Key_Return);
    QTest::keyClick(field, Qt::Key_Backspace);  // gone out: stays
    Child<QPushButton>("btnCallout")->click();
    std::string digits;
    // Rebuilds the dialled digits from the "8,2," events, one digit each.
    for (const std::string& e : line.events)
        if (e.starts_with("8,2,"))
            digits += e.substr(4);
    EXPECT_EQ(digits, "13800138000") << ::testing::PrintToString(line.events);
    EXPECT_EQ(Number(), "13800138000");
    EXPECT_EQ(field->toolTip().toStdString(), "已拨出: 13800138000");
    windowtest::Screenshot(*pad, "pad-digits-gone-out");
}

TEST_F(PadWindow, AHandedOverNumberWaitsForTheLiftAndIsDialledOnce) {
    // The handed-over number loses its "+86" and spaces, shows the pad and waits, with the lift
    // hint highlighted.
    pad->DialHandedOver("+86 138 0013 8000");
    EXPECT_TRUE(pad->isVisible());
    EXPECT_EQ(Number(), "13800138000");
    EXPECT_NE(Child<QLabel>("slbPlsOffhook")->styleSheet().indexOf("background"), -1);
    windowtest::Screenshot(*pad, "pad-number-waits-for-lift");
    line.events.clear();
    line.agent->SimulateEvent(TSimulatedSignal::OffHook, "");
    windowtest::Flush();  // the lift's dialling runs after the agent's event
    ASSERT_GE(line.events.size(), 13u) << ::testing::PrintToString(line.events);
    // The digits start at index 1, so the twelfth event after them, index 12, carries the number.
    EXPECT_EQ(line.events[1], "8,2,1");
    EXPECT_TRUE(line.events[12].starts_with("3,2,13800138000|")) << line.events[12];
    Child<QPushButton>("btnCallout")->click();
    // The count stays at 14 after the click, so nothing is dialled again.
    EXPECT_EQ(line.events.size(), 14u) << "nothing dialled twice";
}

TEST_F(PadWindow, LettersInTheFieldAreRefusedWithAMessage) {
    line.agent->SimulateEvent(TSimulatedSignal::OffHook, "");
    line.events.clear();
    // A text dropped into the field reaches the pad as it is.
    auto* field = Child<QLineEdit>("eTelNo");
    // setText raises no textEdited, so the signal is raised by hand as a dropped text would; the
    // presenter keeps the letters.
    field->setText("0755abc");
    emit field->textEdited(field->text());
    EXPECT_EQ(pad->presenter().number(), "0755abc");
    // Dialling refuses the letters: no agent event, one message box.
    Child<QPushButton>("btnCallout")->click();
    EXPECT_TRUE(line.events.empty());
    ASSERT_EQ(line.box->texts().size(), 1u);
    EXPECT_NE(line.box->texts()[0].find("号码中有不能拨出的字符"), std::string::npos);
}

TEST_F(PadWindow, AHundredKeysInASecondAllArrive) {
    line.agent->SimulateEvent(TSimulatedSignal::OffHook, "");
    pad->SetExpanded(true);
    line.events.clear();
    auto* five = Child<QPushButton>("btnDTMF5");
    for (int i = 0; i < 100; ++i)
        five->click();
    // All 100 clicks reach the agent as tones even though the field stops at 64 characters.
    EXPECT_EQ(line.events.size(), 100u + 2u);  // the number completes and the talk starts
    EXPECT_EQ(Number().size(), 64u);
}

}  // namespace
