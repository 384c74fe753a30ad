// The phone simulator on an offscreen screen: its captions and help lines,
// its buttons driving a real agent, and a bad agent number.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>

#include "DemoLine.h"
#include "WindowTestSupport.h"
#include "client/callwindows/windows/TfmDemo.h"
#include "tests/support/AccessibleControls.h"

using callwindows::TfmDemo;
using windowtest::LabelText;

namespace {

// Builds the simulator on the line's agent with the line's fake clock and a timer factory drawn
// from line.timers, so the tests move time by hand. The lambda holds line by reference, so line
// must outlive the returned window.
std::unique_ptr<TfmDemo> MakeDemo(DemoLine& line, const std::string& agentNumber) {
    TfmDemo::Options options;
    options.agentNumber = agentNumber;
    options.clock = &line.clock;
    options.createTimer = [&line] { return line.timers.Make(); };
    return std::make_unique<TfmDemo>(*line.agent, std::move(options));
}

// Looks a button up by its object name and returns nullptr when no child has that name.
QPushButton* Button(QWidget& w, const char* name) {
    return w.findChild<QPushButton*>(name);
}

TEST(DemoWindow, CaptionsAndHelpLinesAsTheAgentReadsThem) {
    windowtest::App();
    DemoLine line;
    auto demo = MakeDemo(line, "1001");
    demo->show();
    EXPECT_EQ(demo->windowTitle().toStdString(), "模拟");
    EXPECT_EQ(demo->size(), QSize(221, 291));
    EXPECT_TRUE(demo->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    auto* tabs = demo->findChild<QTabWidget*>("pcDemo");
    ASSERT_EQ(tabs->count(), 2);
    EXPECT_EQ(tabs->tabText(0).toStdString(), "模拟来电接听");
    EXPECT_EQ(tabs->tabText(1).toStdString(), "模拟呼出");
    // Checks the unnamed controls with each tab shown in turn and ends on tab 0, so the incoming
    // tab is current for the screenshot further down.
    for (int tab : {1, 0}) {
        tabs->setCurrentIndex(tab);
        // An empty list means every control on the current tab has an accessible name; the tab
        // index tags any failure.
        EXPECT_EQ(testsupport::UnnamedControls(*demo), std::vector<std::string>{}) << tab;
    }
    // The number field's accessible name must equal the caption of its label, lbTelNo.
    EXPECT_EQ(QAccessible::queryAccessibleInterface(demo->findChild<QLineEdit*>("eTelNo"))
                  ->text(QAccessible::Name)
                  .toStdString(),
              "来电号码");
    EXPECT_EQ(LabelText(*demo, "lbTelNo"), "来电号码");
    EXPECT_EQ(LabelText(*demo, "lbTmRing"), "00");
    EXPECT_EQ(LabelText(*demo, "lbHelp1"), "1. 在 [ 来电号码 ]  区输入电话号码");
    EXPECT_EQ(LabelText(*demo, "lbHelp2"),
              "2. 点 [ 响铃 ] 模拟该号码呼入。业务界面弹出，进行业务受理登记。");
    EXPECT_EQ(LabelText(*demo, "lbHelp3"), "3. 点 [ 挂机 ] 结束通话");
    EXPECT_EQ(LabelText(*demo, "lbHelpOut"),
              "    首先点 [ 摘机 ]，然后点’号码键‘模拟拨号，最后点 [ 挂机 ] 模拟结束呼叫。");
    EXPECT_EQ(LabelText(*demo, "lbHint1"), "关闭主程序界面，体验自动弹屏效果。");
    EXPECT_EQ(LabelText(*demo, "lbHint2"), "在云电话簿中添加号码信息，测试来电或呼出效果。");
    const std::pair<const char*, const char*> buttons[] = {{"btnRing", "响铃"},
                                                           {"btnAnswer", "接听"},
                                                           {"btnHangUpIn", "挂机"},
                                                           {"btnOffHook", "摘机"},
                                                           {"btnHangUpOut", "挂机"}};
    for (const auto& [name, caption] : buttons)
        EXPECT_EQ(Button(*demo, name)->text().toStdString(), caption) << name;
    // Twelve keys laid out as on a telephone.
    const char* keys = "123456789*0#";
    // btnKey1 to btnKey12 carry the characters of keys in order, so btnKey10 is "*", btnKey11 is
    // "0" and btnKey12 is "#".
    for (int i = 0; i < 12; ++i) {
        auto* key = Button(*demo, ("btnKey" + std::to_string(i + 1)).c_str());
        ASSERT_NE(key, nullptr);
        EXPECT_EQ(key->text().toStdString(), std::string(1, keys[i]));
    }
    demo->findChild<QLineEdit*>("eTelNo")->setText("075526261234");
    windowtest::Screenshot(*demo, "demo-incoming");
    tabs->setCurrentIndex(1);
    windowtest::Screenshot(*demo, "demo-outgoing");
}

TEST(DemoWindow, ButtonsDriveTheAgent) {
    windowtest::App();
    DemoLine line;
    auto demo = MakeDemo(line, "1001");
    // Takes whatever the line has recorded so far, so the ring's event is the first one the next
    // expectation sees.
    line.Take();
    demo->findChild<QLineEdit*>("eTelNo")->setText("13800138000");
    Button(*demo, "btnRing")->click();
    EXPECT_EQ(line.events, (std::vector<std::string>{"2,1,"}));
    // The ring counter ticks on fake time: 600 ms, then 7000 ms in 100 ms steps, 7.6 s in all,
    // leaves the label at "7".
    line.timers.Advance(600);
    line.timers.Advance(7000, 100);
    EXPECT_EQ(LabelText(*demo, "lbTmRing"), "7");
    // Only the prefix is compared: the typed number, then "|" and text that is not checked.
    EXPECT_TRUE(line.events[1].starts_with("3,0,13800138000|")) << line.events[1];
    Button(*demo, "btnAnswer")->click();
    // Answering puts the counter back to "00".
    EXPECT_EQ(LabelText(*demo, "lbTmRing"), "00");
    EXPECT_TRUE(line.events.back().starts_with("10,1,13800138000|"));
    Button(*demo, "btnHangUpIn")->click();
    EXPECT_EQ(line.events.back(), "7,1,");

    // Clears the incoming call's events so the outgoing sequence is compared alone.
    line.Take();
    Button(*demo, "btnOffHook")->click();
    // By the key table above, places 11, 2 and 3 are "0", "2" and "3", which match the three digit
    // events expected below.
    for (int i : {11, 2, 3})  // "0", "2", "3" ... the keys by place
        Button(*demo, ("btnKey" + std::to_string(i)).c_str())->click();
    Button(*demo, "btnHangUpOut")->click();
    EXPECT_EQ(line.Take(), (std::vector<std::string>{"5,2,", "8,2,0", "8,2,2", "8,2,3", "7,2,"}));
}

TEST(DemoWindow, OpensEvenWhenTheAgentNumberIsNoNumber) {
    windowtest::App();
    DemoLine line;
    // A number that does not parse as an integer.
    auto demo = MakeDemo(line, "agent-7");
    demo->show();
    EXPECT_TRUE(demo->isVisible());
    // The window still opens, and the parse failure shows in a message box with exactly this text.
    EXPECT_EQ(line.box->texts(),
              (std::vector<std::string>{"'agent-7' is not a valid integer value"}));
    EXPECT_EQ(line.agent->Rules(), nullptr);  // the simulated line was not started
}

}  // namespace
