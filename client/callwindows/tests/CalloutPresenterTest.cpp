// The dial pad's logic: the number field, the hook picture that follows the
// agent's events, folding, dialling only while off-hook and each digit once,
// and numbers handed over that wait for the receiver (fake clock, timers
// ticking by it, the manual message loop).
#include <gtest/gtest.h>

#include "TestLog.h"
#include "TimedTimers.h"
#include "client/callwindows/CalloutPresenter.h"
#include "client/callwindows/DialNumber.h"
#include "client/numberrules/TTelRule.h"
#include "platform/ManualMessageLoop.h"

using agent::EventCode;
using agent::TAgentEventKind;
using callwindows::CalloutPresenter;
using callwindows::NormaliseHandedOverNumber;
using callwindows::ParseDialNumber;
using callwindows::PastedDigits;
using callwindows::TDialLine;
using callwindows::TDialNumber;
using numberrules::TTelRule;

namespace {

struct PadFixture : ::testing::Test {
    PadFixture() : log(&clock), timers(clock), pad(Ports()) {
        EXPECT_TRUE(rules.LoadFromFile(CALLWINDOWS_DIAL_RULES));
    }

    CalloutPresenter::Ports Ports() {
        CalloutPresenter::Ports p;
        p.send = [this](const std::string& d) {
            sent.push_back(d);
            const int n = sendResult ? sendResult : static_cast<int>(d.size());
            line += d.substr(0, n < 0 ? 0 : static_cast<std::size_t>(n));
            return n;
        };
        p.notice = [this](const std::string& t) { notices.push_back(t); };
        p.clock = &clock;
        p.autoDialTimer = timers.Make();
        p.loop = &loop;
        p.rules = [this] { return &rules; };
        p.line = [this] { return dialLine; };
        return p;
    }
    // The agent lifts the receiver for a call out; what it starts runs.
    void Lift() {
        pad.HandleAgentEvent({TAgentEventKind::OffHook, 2, ""});
        loop.processPending();
    }

    platform::FakeClock clock{{2024, 3, 15, 9, 30, 12, 0}};
    TestLog log;
    TimedTimers timers;
    platform::ManualMessageLoop loop;
    TTelRule rules;
    TDialLine dialLine;  // a direct line
    std::vector<std::string> sent;
    std::string line;  // every digit the line got, in order
    std::vector<std::string> notices;
    int sendResult = 0;  // 0: all sent
    CalloutPresenter pad;
};

TEST(DialNumber, SeparatorsDroppedOtherCharactersRefused) {
    struct Case {
        const char* text;
        const char* digits;
        const char* refused;
    } cases[] = {
        {"075526261234", "075526261234", ""},
        {"(0755) 2626-1234", "075526261234", ""},
        {"[10086]", "10086", ""},
        {"*21#", "*21#", ""},
        {"", "", ""},
        {" - ", "", ""},
        {"0755abc", "", "a"},
        {"+8613800138000", "", "+"},
        {"12.5", "", "."},
        {"138号码", "", "号"},
        {"12\xff", "", "\xef\xbf\xbd"},  // a broken byte is named as U+FFFD
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const TDialNumber n = ParseDialNumber(c.text);
        EXPECT_EQ(n.digits, c.digits);
        EXPECT_EQ(n.refused, c.refused);
    }
    EXPECT_EQ(PastedDigits("Tel: +86 (755) 2626-1234 ext. 8#"), "86755262612348#");
    EXPECT_EQ(PastedDigits("\xff\xfe电话"), "");
}

TEST(DialNumber, HandedOverNumbersAsTheyAreDialledHere) {
    TTelRule rules;
    ASSERT_TRUE(rules.LoadFromFile(CALLWINDOWS_DIAL_RULES));
    const std::string digits32(32, '5');
    struct Case {
        std::string text;
        std::string digits;
        std::string error;  // a part of the message; empty when dialable
    } cases[] = {
        {"138-0013-8000", "13800138000", ""},
        {" (010) 6234.5678 ", "01062345678", ""},
        {"[0755]\t2626 1234", "075526261234", ""},
        {"10086", "10086", ""},
        {"*21#", "*21#", ""},
        {"+86 138 0013 8000", "13800138000", ""},
        {"+86-10-6234-5678", "01062345678", ""},
        {"+86 755 2626 1234", "075526261234", ""},
        {"+86 (0)755 2626 1234", "075526261234", ""},
        {"+86 400 810 8888", "4008108888", ""},
        {"0086 138 0013 8000", "13800138000", ""},
        {"0086.21.5555.1234", "02155551234", ""},
        {"+1 (212) 555-0100", "0012125550100", ""},
        {"+44 20 7946 0958", "00442079460958", ""},
        {"00 44 20 7946 0958", "00442079460958", ""},
        {digits32, digits32, ""},
        {digits32 + "5", "", "超过 32 位"},
        {"+" + digits32.substr(1), "", "超过 32 位"},
        {"", "", "没有可拨的号码"},
        {" - . ", "", "没有可拨的号码"},
        {"+", "", "没有可拨的号码"},
        {"+86", "", "没有可拨的号码"},
        {"138abc", "", "\"a\""},
        {"1-800-FLOWERS", "", "\"F\""},
        {"+86*21", "", "\"*\""},
        {"12+34", "", "\"+\""},
        {"１３８", "", "\"１\""},
        {"138\n", "", "不能拨出的字符"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const TDialNumber n = NormaliseHandedOverNumber(c.text, &rules);
        EXPECT_EQ(n.digits, c.digits);
        if (c.error.empty()) {
            EXPECT_EQ(n.error, "");
        } else {
            EXPECT_NE(n.error.find(c.error), std::string::npos) << n.error;
        }
    }
    // Without rules a mobile number is known by its shape alone.
    EXPECT_EQ(NormaliseHandedOverNumber("+8613800138000", nullptr).digits, "13800138000");
    EXPECT_EQ(NormaliseHandedOverNumber("+861062345678", nullptr).digits, "01062345678");
    // Typed numbers keep their own, stricter rules.
    EXPECT_EQ(ParseDialNumber("010.6234").refused, ".");
}

// Keys, Backspace, "拨 号", Clear, lifts and hang-ups in any order: every digit
// reaches the line once, and the field never drops what went out.
TEST_F(PadFixture, EachDigitReachesTheLineOnceWhateverTheOrder) {
    struct Case {
        const char* steps;  // digits; B Backspace, D "拨 号", C Clear, L lift, H hang-up
        const char* line;
        const char* field;
        std::size_t sentLength;
    } cases[] = {
        {"L13800138000D", "13800138000", "13800138000", 11},
        {"13800138000LD", "13800138000", "13800138000", 11},
        {"L13800138000DDD", "13800138000", "13800138000", 11},
        {"138DL00138000D", "13800138000", "13800138000", 11},
        {"L138BB", "138", "138", 3},
        {"12B3LD", "13", "13", 2},
        {"L1D2D3DD", "123", "123", 3},
        {"L12C3", "123", "123", 3},
        {"12LC3", "3", "3", 1},
        {"L12H", "12", "12", 0},
        {"L12HBLD", "121", "1", 1},
        {"L12HLD", "1212", "12", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.steps);
        pad.HandleAgentEvent({TAgentEventKind::HangUp, 2, ""});
        pad.Clear();
        line.clear();
        for (const char* p = c.steps; *p; ++p) {
            switch (*p) {
                case 'B':
                    pad.Backspace();
                    break;
                case 'D':
                    pad.Dial();
                    break;
                case 'C':
                    pad.Clear();
                    break;
                case 'L':
                    Lift();
                    break;
                case 'H':
                    pad.HandleAgentEvent({TAgentEventKind::HangUp, 2, ""});
                    break;
                default:
                    pad.TypeKey(*p);
            }
        }
        EXPECT_EQ(line, c.line);
        EXPECT_EQ(pad.number(), c.field);
        EXPECT_EQ(pad.sentLength(), c.sentLength);
    }
    // A drop into the field cannot change what went out.
    pad.HandleAgentEvent({TAgentEventKind::HangUp, 2, ""});
    pad.Clear();
    Lift();
    pad.TypeKey('7');
    pad.SetNumber("17");
    EXPECT_EQ(pad.number(), "7");
    pad.SetNumber("7 (0)");
    EXPECT_EQ(pad.number(), "7 (0)");
    EXPECT_TRUE(log.Has("已拨出，不能改动"));
}

TEST_F(PadFixture, AToneTheDeviceRefusesStaysUnsentAndGoesWithTheNextKey) {
    Lift();
    pad.SetNumber("(0755) 2626");
    sendResult = 4;  // the device takes "0755" only
    pad.Dial();
    EXPECT_EQ(line, "0755");
    EXPECT_EQ(pad.number().substr(0, pad.sentLength()), "(0755");
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_NE(notices[0].find("只拨出了 0755"), std::string::npos) << notices[0];
    sendResult = 0;
    pad.TypeKey('1');
    EXPECT_EQ(line, "075526261");
    EXPECT_EQ(pad.sentLength(), pad.number().size());
}

TEST_F(PadFixture, AHandedOverNumberWaitsSixtySecondsForTheLift) {
    pad.DialHandedOver("tel-number +86 138");  // letters: a message, nothing else
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_NE(notices[0].find("不能拨出"), std::string::npos) << notices[0];
    EXPECT_FALSE(pad.waitingForLift());
    EXPECT_EQ(pad.number(), "");

    pad.DialHandedOver("138-0013-8000");
    EXPECT_EQ(pad.number(), "13800138000");
    EXPECT_TRUE(pad.hintVisible());
    EXPECT_TRUE(pad.hintHighlighted());
    EXPECT_TRUE(pad.waitingForLift());
    timers.Advance(59000, 1000);
    EXPECT_TRUE(sent.empty());
    // The lift dials once the agent has finished it.
    pad.HandleAgentEvent({TAgentEventKind::OffHook, 2, ""});
    EXPECT_TRUE(sent.empty());
    loop.processPending();
    EXPECT_EQ(sent, std::vector<std::string>{"13800138000"});
    EXPECT_FALSE(pad.waitingForLift());
    pad.Dial();  // nothing is left to send
    pad.HandleAgentEvent({TAgentEventKind::TalkStarted, 2, "13800138000|{G}"});
    pad.HandleAgentEvent({TAgentEventKind::HangUp, 2, ""});
    EXPECT_EQ(line, "13800138000");

    // After 60 s the number stays but is not dialled by itself.
    pad.DialHandedOver("010-6234-5678");
    timers.Advance(60000, 1000);
    EXPECT_FALSE(pad.waitingForLift());
    EXPECT_FALSE(pad.hintHighlighted());
    Lift();
    EXPECT_EQ(line, "13800138000");
    EXPECT_EQ(pad.number(), "01062345678");
    pad.Dial();
    EXPECT_EQ(line, "1380013800001062345678");
    EXPECT_TRUE(log.Has("60 秒内未摘机"));
}

TEST_F(PadFixture, AHandedOverNumberNeverGoesIntoACallInProgress) {
    // Off-hook with nothing dialled: at once.
    Lift();
    pad.DialHandedOver("+86 10 6234 5678");
    EXPECT_EQ(line, "01062345678");
    // A conversation, or digits dialled on the telephone, keep the line busy.
    pad.DialHandedOver("10086");
    pad.HandleAgentEvent({TAgentEventKind::HangUp, 2, ""});
    pad.HandleAgentEvent({TAgentEventKind::TalkStarted, 1, "13912345678|{G}"});
    pad.DialHandedOver("10086");
    pad.HandleAgentEvent({TAgentEventKind::HangUp, 1, ""});
    Lift();
    pad.HandleAgentEvent({TAgentEventKind::Digit, 2, "1"});
    pad.DialHandedOver("10086");
    EXPECT_EQ(line, "01062345678");
    ASSERT_EQ(notices.size(), 3u);
    for (const std::string& n : notices)
        EXPECT_NE(n.find("线路正在使用，号码 10086 未拨出"), std::string::npos) << n;
    EXPECT_EQ(pad.number(), "01062345678");

    // A call answered while a number waits ends the wait.
    pad.HandleAgentEvent({TAgentEventKind::HangUp, 2, ""});
    pad.DialHandedOver("10086");
    pad.HandleAgentEvent({TAgentEventKind::TalkStarted, 1, "13912345678|{G}"});
    pad.HandleAgentEvent({TAgentEventKind::HangUp, 1, ""});
    Lift();
    EXPECT_EQ(line, "01062345678");
    EXPECT_FALSE(pad.waitingForLift());
}

TEST_F(PadFixture, BehindAnExchangeAnOutsideNumberGetsTheOutsideLineDigit) {
    dialLine = {"9", 3};
    Lift();
    pad.DialHandedOver("+86 138 0013 8000");
    EXPECT_EQ(pad.number(), "913800138000");
    pad.HandleAgentEvent({TAgentEventKind::HangUp, 2, ""});
    Lift();
    pad.DialHandedOver("801");  // an extension
    EXPECT_EQ(line, "913800138000801");
}

TEST_F(PadFixture, DialOnHookDialsWhenTheReceiverIsLifted) {
    pad.TypeKey('1');
    pad.TypeKey('2');
    pad.Dial();
    EXPECT_TRUE(pad.waitingForLift());
    Lift();
    EXPECT_EQ(line, "12");
    // A pad destroyed before the lift's dialling runs sends nothing.
    pad.HandleAgentEvent({TAgentEventKind::HangUp, 2, ""});
    pad.Dial();
    pad.HandleAgentEvent({TAgentEventKind::OffHook, 2, ""});
    pad.HandleAgentEvent({TAgentEventKind::HangUp, 2, ""});  // hung up before the dialling ran
    loop.processPending();
    EXPECT_EQ(line, "12");
}

TEST_F(PadFixture, CreatedFoldedAndOnHook) {
    EXPECT_FALSE(pad.offHook());
    EXPECT_FALSE(pad.expanded());
    EXPECT_EQ(pad.height(), 95);
    EXPECT_TRUE(pad.hintVisible());
    EXPECT_FALSE(pad.hintHighlighted());
    pad.SetExpanded(true);
    EXPECT_EQ(pad.height(), 203);
    pad.SetExpanded(false);
    EXPECT_EQ(pad.height(), 95);
}

TEST_F(PadFixture, HookFollowsTheAgentEvents) {
    struct Step {
        TAgentEventKind evt;
        bool offHook;
    } steps[] = {
        {TAgentEventKind::Ring, false},        // ring
        {TAgentEventKind::Number, false},      // number
        {TAgentEventKind::TalkStarted, true},  // an answered incoming call
        {TAgentEventKind::Digit, true},        // digit
        {TAgentEventKind::HangUp, false},      // hang-up
        {TAgentEventKind::OffHook, true},      // off-hook for an outgoing call
        {TAgentEventKind::Digit, true},
        {TAgentEventKind::Number, true},
        {TAgentEventKind::TalkStarted, true},
        {TAgentEventKind::HangUp, false},
        {TAgentEventKind::Missed, false},        // missed
        {TAgentEventKind::DeviceStatus, false},  // device status
        {TAgentEventKind::OffHook, true},
        {TAgentEventKind::DeviceStatus, true},  // unplugging does not end the call
    };
    for (const Step& s : steps) {
        pad.HandleAgentEvent({s.evt, 0, ""});
        EXPECT_EQ(pad.offHook(), s.offHook) << "after event " << EventCode(s.evt);
        EXPECT_EQ(pad.hintVisible(), !s.offHook);
    }
}

TEST_F(PadFixture, OnHookKeysOnlyEditAndDialIsRefusedWithTheHint) {
    for (int tag = 1; tag <= 12; ++tag)
        pad.PressKey(tag);
    EXPECT_EQ(pad.number(), "1234567890*#");
    pad.Backspace();
    pad.TypeKey('5');
    pad.TypeKey('x');  // not a key of the pad
    EXPECT_EQ(pad.number(), "1234567890*5");
    pad.Dial();
    EXPECT_TRUE(sent.empty());
    EXPECT_TRUE(pad.hintHighlighted());
    pad.Clear();
    EXPECT_EQ(pad.number(), "");
    EXPECT_FALSE(pad.hintHighlighted());
}

TEST_F(PadFixture, OffHookKeysSendAtOnceAndDialSendsTheField) {
    pad.Paste("(0755) 2626-1234");
    EXPECT_EQ(pad.number(), "075526261234");
    pad.HandleAgentEvent({TAgentEventKind::OffHook, 2, ""});
    pad.Dial();
    EXPECT_EQ(sent, (std::vector<std::string>{"075526261234"}));
    pad.Clear();  // what went out stays
    pad.PressKey(11);
    pad.TypeKey('#');
    EXPECT_EQ(sent, (std::vector<std::string>{"075526261234", "*", "#"}));
    EXPECT_EQ(pad.number(), "075526261234*#");
    EXPECT_TRUE(notices.empty());
}

TEST_F(PadFixture, BadNumbersAreRefusedWithAMessage) {
    pad.HandleAgentEvent({TAgentEventKind::OffHook, 2, ""});
    pad.SetNumber("0755abc");
    pad.Dial();
    EXPECT_TRUE(sent.empty());
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_NE(notices[0].find("\"a\""), std::string::npos) << notices[0];
    EXPECT_TRUE(log.Has("号码中有不能拨出的字符"));
    EXPECT_EQ(pad.number(), "0755abc");  // kept for the user to mend

    // The device refusing is told too.
    notices.clear();
    pad.SetNumber("10086");
    sendResult = -1;
    pad.Dial();
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_NE(notices[0].find("未能拨出"), std::string::npos);
    // Nothing to dial is not an error.
    notices.clear();
    pad.SetNumber(" - ");
    pad.Dial();
    EXPECT_TRUE(notices.empty());
}

TEST_F(PadFixture, ManyKeysFillTheFieldUpToItsLength) {
    pad.HandleAgentEvent({TAgentEventKind::TalkStarted, 1, ""});
    for (int i = 0; i < 100; ++i)
        pad.PressKey(i % 12 + 1);
    EXPECT_EQ(sent.size(), 100u);  // every tone goes out
    EXPECT_EQ(pad.number().size(), CalloutPresenter::kMaxNumberLength);
    EXPECT_EQ(line.substr(line.size() - 64), pad.number()) << "the field keeps the latest keys";
    pad.HandleAgentEvent({TAgentEventKind::HangUp, 1, ""});
    pad.Clear();
    pad.Paste(std::string(200, '7'));
    EXPECT_EQ(pad.number(), std::string(CalloutPresenter::kMaxNumberLength, '7'));
    EXPECT_TRUE(log.Has("cut"));
    pad.PressKey(0);
    pad.PressKey(13);
    EXPECT_TRUE(log.Has("no key has the tag 13"));
}

}  // namespace
