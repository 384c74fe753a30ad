// The dial pad's logic: the number field, the hook picture that follows the
// agent's events, folding, and dialling only while off-hook.
#include <gtest/gtest.h>

#include "TestLog.h"
#include "client/callwindows/CalloutPresenter.h"
#include "client/callwindows/DialNumber.h"

namespace {

struct PadFixture : ::testing::Test {
    PadFixture()
        : pad(
              [this](const std::string& d) {
                  sent.push_back(d);
                  return sendResult ? sendResult : static_cast<int>(d.size());
              },
              [this](const std::string& t) { notices.push_back(t); }) {}

    TestLog log;
    std::vector<std::string> sent;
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
        int evt;
        bool offHook;
    } steps[] = {
        {2, false},                                                 // ring
        {3, false},                                                 // number
        {10, true},                                                 // an answered incoming call
        {8, true},                                                  // digit
        {7, false},                                                 // hang-up
        {5, true},                                                  // off-hook for an outgoing call
        {8, true},  {3, true}, {10, true}, {7, false}, {9, false},  // missed
        {1, false},                                                 // device status
        {5, true},  {1, true},  // unplugging does not end the call
    };
    for (const Step& s : steps) {
        pad.HandleAgentEvent(s.evt, 0, "");
        EXPECT_EQ(pad.offHook(), s.offHook) << "after event " << s.evt;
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
    pad.HandleAgentEvent(5, 2, "");
    pad.Dial();
    EXPECT_EQ(sent, (std::vector<std::string>{"075526261234"}));
    pad.Clear();
    pad.PressKey(11);
    pad.TypeKey('#');
    EXPECT_EQ(sent, (std::vector<std::string>{"075526261234", "*", "#"}));
    EXPECT_EQ(pad.number(), "*#");
    EXPECT_TRUE(notices.empty());
}

TEST_F(PadFixture, BadNumbersAreRefusedWithAMessage) {
    pad.HandleAgentEvent(5, 2, "");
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
    pad.HandleAgentEvent(10, 1, "");
    for (int i = 0; i < 100; ++i)
        pad.PressKey(i % 12 + 1);
    EXPECT_EQ(sent.size(), 100u);  // every tone goes out
    EXPECT_EQ(pad.number().size(), CalloutPresenter::kMaxNumberLength);
    pad.Clear();
    pad.Paste(std::string(200, '7'));
    EXPECT_EQ(pad.number(), std::string(CalloutPresenter::kMaxNumberLength, '7'));
    EXPECT_TRUE(log.Has("cut"));
    pad.PressKey(0);
    pad.PressKey(13);
    EXPECT_TRUE(log.Has("no key has the tag 13"));
}

}  // namespace
