// The agent's parts on their own: settings, the state timer, call type names,
// the number text of event 3 and file names.
#include <gtest/gtest.h>

#include "AgentHarness.h"
#include "client/agent/DeviceSignal.h"
#include "client/agent/NumberClassification.h"
#include "client/agent/StateTimer.h"
#include "client/agent/VocFileNaming.h"
#include "client/callrecords/CallTypeName.h"
#include "client/service/WindowMessages.h"
#include "device/interface/VdInterface.h"

using agent::DeviceSignalOf;
using agent::DialledTelNo;
using agent::FileNameSafeNumber;
using agent::kNumberInsideCaller;
using agent::kNumberOutgoingExtension;
using agent::kNumberOutgoingOutside;
using agent::kNumberOutsideCaller;
using agent::NumberEventText;
using agent::TDeviceSignal;
using agent::TLineInput;
using agent::TSimulatedSignal;
using agent::TStateTimer;
using agent::VocDayFolderName;
using agent::VocFileName;
using callrecords::CallTypeName;
using numberrules::TTelAttr;
using service::WM_SHOW_MAIN;
using service::WM_TRD_LOG;
using service::WM_TRD_LOGIN;
using service::WM_TRD_LOGOUT;

namespace {

// One parameter set: the configuration keys to write, then the settings the agent must read back
// after Init.
struct SettingsCase {
    const char* name;
    std::vector<std::pair<std::string, std::string>> ini;
    int lineType;
    std::string prefixDTMF, prefixCID, areaCode;
    int localTelLength, extNoLen;
};

// Lets gtest print the case name in failure messages instead of a dump of the struct's bytes.
void PrintTo(const SettingsCase& c, std::ostream* os) {
    *os << c.name;
}

class AgentSettingsRead : public ::testing::TestWithParam<SettingsCase> {};

// The settings are written before Init, and the test checks what Init read from them.
TEST_P(AgentSettingsRead, FollowTheAgentsRules) {
    const SettingsCase& c = GetParam();
    AgentHarness h;
    for (const auto& [k, v] : c.ini)
        h.Setting(k, v);
    h.Init();
    EXPECT_EQ(h.agent->Settings().LineType, c.lineType);
    EXPECT_EQ(h.agent->Settings().PrefixDTMF, c.prefixDTMF);
    EXPECT_EQ(h.agent->Settings().PrefixCID, c.prefixCID);
    EXPECT_EQ(h.agent->Settings().AreaCode, c.areaCode);
    // The area code reaches LocalInfo as well as Settings.
    EXPECT_EQ(h.agent->LocalInfo().AreaCode, c.areaCode);
    EXPECT_EQ(h.agent->Settings().LocalTelLength, c.localTelLength);
    EXPECT_EQ(h.agent->Settings().ExtNoLen, c.extNoLen);
}

// Defaults are LineType 0, area code 0755, LocalTelLength 8 and ExtNoLen 0. Surrounding spaces and
// tabs are trimmed (" 020 " gives "020", "\t8" gives "8"). LineType 1 with an empty PrefixDTMF
// becomes 0 but keeps PrefixCID. LineType 2 becomes 0 with both prefixes cleared. Text that is not
// a whole number, such as "3x", falls back to the default.
INSTANTIATE_TEST_SUITE_P(
    Settings, AgentSettingsRead,
    ::testing::Values(SettingsCase{"Defaults", {}, 0, "", "", "0755", 8, 0},
                      SettingsCase{"Extension",
                                   {{"LineType", "1"},
                                    {"PrefixDTMF", " 9 "},
                                    {"PrefixCID", "\t8"},
                                    {"ExtNoLen", "4"},
                                    {"AreaCode", " 020 "},
                                    {"LocalTelLength", "7"}},
                                   1,
                                   "9",
                                   "8",
                                   "020",
                                   7,
                                   4},
                      SettingsCase{"ExtensionWithoutOutsideDigitIsDirect",
                                   {{"LineType", "1"}, {"PrefixDTMF", ""}, {"PrefixCID", "9"}},
                                   0,
                                   "",
                                   "9",
                                   "0755",
                                   8,
                                   0},
                      SettingsCase{"LineTypeTwoIsDirect",
                                   {{"LineType", "2"}, {"PrefixDTMF", "9"}, {"PrefixCID", "9"}},
                                   0,
                                   "",
                                   "",
                                   "0755",
                                   8,
                                   0},
                      SettingsCase{
                          "NumbersThatAreNotNumbers",
                          {{"LocalTelLength", "eight"}, {"ExtNoLen", "3x"}, {"LineType", "one"}},
                          0,
                          "",
                          "",
                          "0755",
                          8,
                          0}),
    [](const auto& info) { return std::string(info.param.name); });

// ReloadSettings changes the area code at once, but the province and city follow only after
// LoadDialRules. An area code that the rules do not contain clears both.
TEST(AgentSettings, ReloadChangesTheAreaCodeAtOnceButNotTheArea) {
    AgentHarness h;
    h.SignIn();
    EXPECT_EQ(h.agent->LocalInfo().Province, "广东");
    h.Setting("AreaCode", "0571");
    h.agent->ReloadSettings();
    EXPECT_EQ(h.agent->LocalInfo().AreaCode, "0571");
    EXPECT_EQ(h.agent->LocalInfo().City, "深圳");
    h.agent->LoadDialRules();
    EXPECT_EQ(h.agent->LocalInfo().City, "杭州");
    h.Setting("AreaCode", "0999");  // not in the rules: no area at all
    h.agent->ReloadSettings();
    h.agent->LoadDialRules();
    EXPECT_EQ(h.agent->LocalInfo().Province, "");
    EXPECT_EQ(h.agent->LocalInfo().City, "");
}

// The timer fires only when more than its time has passed: at exactly 6000 ms it does not fire, at
// 6001 ms it does. Firing disarms it. Re-arming at +5000 moves the deadline to 11000, so 10000
// does not fire and 11001 does.
TEST(StateTimer, FiresOnlyAfterStrictlyMoreThanItsTime) {
    platform::DateTime t0{2024, 3, 15, 9, 0, 0, 0};
    TStateTimer timer;
    EXPECT_FALSE(timer.Expire(t0.addMsecs(100000)));  // not armed
    timer.Arm(t0, 6000);
    EXPECT_FALSE(timer.Expire(t0.addMsecs(6000)));
    EXPECT_TRUE(timer.Expire(t0.addMsecs(6001)));
    EXPECT_FALSE(timer.IsArmed());
    EXPECT_FALSE(timer.Expire(t0.addMsecs(7000)));
    timer.Arm(t0, 6000);
    timer.Arm(t0.addMsecs(5000), 6000);  // re-arming replaces the deadline
    EXPECT_FALSE(timer.Expire(t0.addMsecs(10000)));
    EXPECT_TRUE(timer.Expire(t0.addMsecs(11001)));
}

// A time before the arm point does not fire. It restarts the wait from that earlier time, so the
// timer fires only at back + 6001 ms.
TEST(StateTimer, ClockSetBackRestartsTheWait) {
    platform::DateTime t0{2024, 3, 15, 9, 0, 0, 0};
    TStateTimer timer;
    timer.Arm(t0, 6000);
    const platform::DateTime back = t0.addMsecs(-3600 * 1000);
    EXPECT_FALSE(timer.Expire(back));
    EXPECT_FALSE(timer.Expire(back.addMsecs(6000)));
    EXPECT_TRUE(timer.Expire(back.addMsecs(6001)));
}

// OnStateTick calls TimerTick again from inside the tick. ticks staying at 1 shows that the inner
// call does not run a second tick.
TEST(StateTimer, TickOfTheAgentNeverNests) {
    AgentHarness h;
    h.Init();
    int ticks = 0;
    h.agent->OnStateTick = [&] {
        ++ticks;
        h.agent->TimerTick();  // as a message box that runs the event loop would
    };
    h.timer->tick();
    EXPECT_EQ(ticks, 1);
    // The 100 ms interval matches the step of the harness's Advance.
    EXPECT_EQ(h.timer->interval(), 100);
}

// Lists the device event codes from VdInterface.h and the dispatch kind each maps to. Codes
// outside the list, such as 1000 and -1, must come out as Unknown rather than Ignored.
TEST(DeviceSignal, EveryDeviceEventCodeHasItsMeaning) {
    using Kind = TDeviceSignal::Kind;
    const struct {
        int vdEvent;
        Kind kind;
        TLineInput input;
    } cases[] = {
        {VD_EVT_RING, Kind::Line, TLineInput::Ring},
        {VD_EVT_CALLER_ID, Kind::Line, TLineInput::CallerId},
        {VD_EVT_OFF_HOOK, Kind::Line, TLineInput::OffHook},
        {VD_EVT_ON_HOOK, Kind::Line, TLineInput::OnHook},
        {VD_EVT_DTMF, Kind::Line, TLineInput::Digit},
        {VD_EVT_DEVICE_STATUS, Kind::DeviceStatus, TLineInput::Ring},
        {VD_EVT_IDLE, Kind::Ignored, TLineInput::Ring},
        {VD_EVT_VENDOR_25, Kind::Ignored, TLineInput::Ring},
        {VD_EVT_VENDOR_28, Kind::Ignored, TLineInput::Ring},
        {VD_EVT_HANGUP_STATE4, Kind::Ignored, TLineInput::Ring},
        {VD_EVT_VENDOR_13, Kind::Ignored, TLineInput::Ring},
        {1000, Kind::Unknown, TLineInput::Ring},
        {-1, Kind::Unknown, TLineInput::Ring},
    };
    // The input is compared only for Line signals; for the other kinds it is not checked.
    for (const auto& c : cases) {
        const TDeviceSignal signal = DeviceSignalOf(c.vdEvent);
        EXPECT_EQ(signal.kind, c.kind) << c.vdEvent;
        if (c.kind == Kind::Line) {
            EXPECT_EQ(signal.input, c.input) << c.vdEvent;
        }
    }
}

// A code without a name gives a fixed prefix followed by the number, negative numbers included.
TEST(CallTypeName, NamesEveryType) {
    EXPECT_EQ(CallTypeName(0), "空闲");
    EXPECT_EQ(CallTypeName(1), "接听");
    EXPECT_EQ(CallTypeName(2), "呼出");
    EXPECT_EQ(CallTypeName(11), "未接来电");
    EXPECT_EQ(CallTypeName(7), "未定义的类型:7");
    EXPECT_EQ(CallTypeName(-1), "未定义的类型:-1");
}

// Numbers from outside give "number|TelType|text". For an outside caller with TelType 2 the text
// is province, city and service name. For an outgoing number it is the service name alone, falling
// back to province and city when that is empty. TelType 1 gives the service name. Inside and
// extension numbers are returned bare.
TEST(NumberEventText, ByNumberKindAndType) {
    TTelAttr a;
    a.Province = "广东";
    a.City = "深圳";
    a.ServiceName = "名";
    a.TelType = 2;
    EXPECT_EQ(NumberEventText(kNumberOutsideCaller, "1", a), "1|2|广东深圳名");
    EXPECT_EQ(NumberEventText(kNumberOutgoingOutside, "1", a), "1|2|名");
    a.TelType = 1;
    EXPECT_EQ(NumberEventText(kNumberOutsideCaller, "1", a), "1|1|名");
    a.ServiceName.clear();
    EXPECT_EQ(NumberEventText(kNumberOutgoingOutside, "1", a), "1|1|广东深圳");
    EXPECT_EQ(NumberEventText(kNumberInsideCaller, "801", a), "801");
    EXPECT_EQ(NumberEventText(kNumberOutgoingExtension, "801", a), "801");
}

// A NumberPos past the end gives "" instead of cutting out of range, and a negative one keeps the
// whole number. With TelType 2, IPPrefixLen digits are dropped from the front: "17951020" minus 5
// leaves "020".
TEST(DialledTelNo, NeverCutsBeyondTheDigits) {
    TTelAttr a;
    a.TelType = 3;
    a.NumberPos = 20;
    EXPECT_EQ(DialledTelNo("0138", a), "");
    a.NumberPos = -2;
    EXPECT_EQ(DialledTelNo("0138", a), "0138");
    a.TelType = 2;
    a.IPPrefixLen = 5;
    EXPECT_EQ(DialledTelNo("17951020", a), "020");
}

// The name is GUID_agent_number_yyyyMMdd_HHmmss_type.mp3. The day folder takes only the date, even
// at 23:59:59.999.
TEST(VocFileName, HasEveryPartInOrder) {
    EXPECT_EQ(VocFileName("{A}", 1001, "075526261234", {2024, 3, 5, 9, 5, 7, 0}, 2),
              "{A}_1001_075526261234_20240305_090507_2.mp3");
    EXPECT_EQ(VocDayFolderName({2024, 3, 5, 23, 59, 59, 999}), "20240305");
    EXPECT_EQ(FileNameSafeNumber("a/b\\c:d*e?f\"g<h>i|j\x01k"), "a_b_c_d_e_f_g_h_i_j_k");
}

}  // namespace

namespace {

// Messages posted to the notifier's handle run only in RunMessages. WM_SHOW_MAIN reaches
// OnShowMain. WM_TRD_LOG text is written to the log. Both WM_TRD_LOGIN and WM_TRD_LOGOUT reach
// SignInMessageHandler with their number and text. The unknown number 4242 is passed to none of
// the handlers.
TEST(WorkerMessages, ReachTheirReceivers) {
    AgentHarness h;
    h.Init();
    int shown = 0;
    std::vector<std::pair<unsigned, std::string>> signIn;
    h.agent->OnShowMain = [&] { ++shown; };
    h.agent->SignInMessageHandler = [&](platform::Message& m) {
        signIn.emplace_back(m.number, m.text());
    };
    const platform::TargetHandle window = h.agent->Notifier()->MessageHandle();
    platform::PostMessageTo(window, WM_SHOW_MAIN, 0);
    platform::PostTextMessage(window, WM_TRD_LOG, 0, "<ERROR> 上传语音文件异常-10:refused");
    platform::PostTextMessage(window, WM_TRD_LOGIN, 1, "{\"State\":1000}");
    platform::PostTextMessage(window, WM_TRD_LOGOUT, 0, "{}");
    platform::PostTextMessage(window, 4242, 0, "ignored");
    h.RunMessages();
    EXPECT_EQ(shown, 1);
    // The "] " before the text and the "\r\n" after it show the text is written as its own log
    // line, after a bracketed prefix.
    EXPECT_NE(h.LogText().find("] <ERROR> 上传语音文件异常-10:refused\r\n"), std::string::npos);
    ASSERT_EQ(signIn.size(), 2u);
    EXPECT_EQ(signIn[0], (std::pair<unsigned, std::string>{WM_TRD_LOGIN, "{\"State\":1000}"}));
    EXPECT_EQ(signIn[1].first, WM_TRD_LOGOUT);
    // Without a receiver the messages are dropped.
    h.agent->OnShowMain = nullptr;
    h.agent->SignInMessageHandler = nullptr;
    platform::PostMessageTo(window, WM_SHOW_MAIN, 0);
    platform::PostTextMessage(window, WM_TRD_LOGIN, 1, "{}");
    h.RunMessages();
    EXPECT_EQ(shown, 1);
}

// Init creates the notification window and hides it, which is the only window call it makes.
// Later, SetWarnEnabled(false) reaches the window as SetEnabled(0), and a simulated HideWarn
// reaches HideWarn.
TEST(WorkerMessages, NotificationWindowIsCreatedOnceAndHidden) {
    AgentHarness h;
    h.Init();
    EXPECT_EQ(h.TakeWindowCalls(), std::vector<std::string>{"HideWarn"});
    h.agent->SetWarnEnabled(false);
    h.agent->StartDemo();
    h.agent->SimulateEvent(TSimulatedSignal::HideWarn, "");
    EXPECT_EQ(h.TakeWindowCalls(), (std::vector<std::string>{"SetEnabled(0)", "HideWarn"}));
}

}  // namespace
