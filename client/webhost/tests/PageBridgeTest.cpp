// Page event texts and sentinel commands.
#include <gtest/gtest.h>

#include <string>

#include "client/webhost/CallerNumber.h"
#include "client/webhost/DialLink.h"
#include "client/webhost/PageEvent.h"
#include "client/webhost/SentinelCommand.h"

namespace webhost {
namespace {

// Checks the texts the host hands its web pages and the addresses the pages use to answer. A page
// event becomes one script call whose params are escaped into a single-quoted literal; a sentinel
// address is parsed into a handle, an action and a string param, or refused with a reason;
// telephone links yield a number to dial; and caller-number text is split into number, type and
// info. Each is a free function tested with fixed inputs and exact expected strings.
TEST(PageEventTest, FormatsTheCallWithItsParamsAsStringLiteralContent) {
    struct Case {
        std::string params;
        std::string call;
    } cases[] = {
        {"", "onKTAEvent(6,11,'');"},
        {R"({"VOCID":"{A-1}"})", R"(onKTAEvent(6,11,'{\"VOCID\":\"{A-1}\"}');)"},
        {"it's", R"(onKTAEvent(6,11,'it\'s');)"},
        {"a\\b", R"(onKTAEvent(6,11,'a\\b');)"},
        {"l1\nl2\r", R"(onKTAEvent(6,11,'l1\nl2\r');)"},
        {"x\xE2\x80\xA8y\xE2\x80\xA9z", R"(onKTAEvent(6,11,'x\u2028y\u2029z');)"},
        {std::string("a\0b\x1f", 4), R"(onKTAEvent(6,11,'a\x00b\x1F');)"},
        {"深圳 '); alert(1); ('", R"(onKTAEvent(6,11,'深圳 \'); alert(1); (\'');)"},
        {"\xff\xfe", "onKTAEvent(6,11,'\xEF\xBF\xBD\xEF\xBF\xBD');"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FormatPageEvent(PageEvent::Onhook, 11, c.params), c.call) << c.params;
}

// Known codes map to fixed names; any other value, a negative one too, is shown as its number in
// angle brackets.
TEST(PageEventTest, NamesTheCodes) {
    EXPECT_EQ(PageEventName(PageEvent::None), "None");
    EXPECT_EQ(PageEventName(PageEvent::CallerId), "CallerID");
    EXPECT_EQ(PageEventName(PageEvent::Dtmf), "DTMF");
    EXPECT_EQ(PageEventName(static_cast<PageEvent>(10)), "<10>");
    EXPECT_EQ(PageEventName(static_cast<PageEvent>(-1)), "<-1>");
}

// The codes 0 to 9 are what the page receives in each call, so reordering the enum would change
// every event the page sees.
TEST(PageEventTest, EachEventKeepsTheCodeThePageReceives) {
    const struct {
        PageEvent event;
        int code;
    } cases[] = {{PageEvent::None, 0},     {PageEvent::Ring, 1},     {PageEvent::CallerId, 2},
                 {PageEvent::CallInfo, 3}, {PageEvent::Answer, 4},   {PageEvent::Record, 5},
                 {PageEvent::Onhook, 6},   {PageEvent::Unanswer, 7}, {PageEvent::Offhook, 8},
                 {PageEvent::Dtmf, 9}};
    for (const auto& c : cases) {
        EXPECT_EQ(PageEventCode(c.event), c.code);
        EXPECT_EQ(FormatPageEvent(c.event, 3, ""),
                  "onKTAEvent(" + std::to_string(c.code) + ",3,'');");
    }
}

TEST(SentinelCommandTest, ReadsRawAndPercentEncodedCommandsWhateverTheHostCase) {
    const std::string raw = R"({"HandleID":11,"ActID":2,"sParam":"{AB-1}"})";
    // The host and the path with its query key are matched without regard to case, and the JSON
    // may come raw or percent-encoded.
    const std::string urls[] = {
        "http://QUORVEL-BRIDGE.INVALID/ACTION?JSON=" + raw,
        "http://quorvel-bridge.invalid/ACTION?JSON=" + raw,
        "http://quorvel-bridge.invalid/ACTION?JSON=%7B%22HandleID%22:11,%22ActID%22:2,"
        "%22sParam%22:%22%7BAB-1%7D%22%7D",
    };
    for (const std::string& url : urls) {
        TSentinelCommand command;
        std::string reason;
        ASSERT_EQ(ParseSentinelUrl(url, command, reason), SentinelParse::Command) << url << reason;
        EXPECT_EQ(command.HandleID, 11);
        EXPECT_EQ(command.ActID, 2);
        EXPECT_EQ(command.sParam, "{AB-1}");
    }
}

TEST(SentinelCommandTest, DecodesOnceAndKeepsTheCaseOfTheJson) {
    TSentinelCommand command;
    std::string reason;
    // %2541 is "%41" after one decoding and must stay so.
    ASSERT_EQ(
        ParseSentinelUrl(
            R"(http://quorvel-bridge.invalid/action?json={"HandleID":1,"ActID":3,"sParam":"Ab%2541"})",
            command, reason),
        SentinelParse::Command);
    // The mixed case of the param survives, so only the address part is compared without case.
    EXPECT_EQ(command.sParam, "Ab%41");
}

TEST(SentinelCommandTest, MalformedCommandsAreUnreadableWithAReason) {
    const std::string head = "http://QUORVEL-BRIDGE.INVALID/ACTION?JSON=";
    // The cases cover input that is empty, not JSON or not an object, a missing or wrongly typed
    // field, a fractional or out-of-range number, a bad percent escape, cut-off encoded JSON,
    // invalid UTF-8, an over-long text and deeply nested brackets.
    const std::string cases[] = {
        "",
        "not json",
        "[1,2,3]",
        R"({"ActID":1,"sParam":""})",
        R"({"HandleID":1,"sParam":""})",
        R"({"HandleID":1,"ActID":1})",
        R"({"HandleID":"1","ActID":1,"sParam":""})",
        R"({"HandleID":1,"ActID":1.5,"sParam":""})",
        R"({"HandleID":1,"ActID":1,"sParam":3})",
        R"({"HandleID":99999999999,"ActID":1,"sParam":""})",
        R"({"HandleID":18446744073709551615,"ActID":1,"sParam":""})",
        R"({"HandleID":1,"ActID":18446744073709550616,"sParam":""})",
        R"({"HandleID":1,"ActID":1,"sParam":""})" + std::string("%zz%"),
        "%7B%22HandleID%22:1",
        "{\"HandleID\":1,\"ActID\":1,\"sParam\":\"\xff\"}",
        "{\"HandleID\":1,\"ActID\":1,\"sParam\":\"" + std::string(200000, 'x') + "\"}",
        std::string(30000, '[') + std::string(30000, ']'),
    };
    for (const std::string& tail : cases) {
        TSentinelCommand command;
        // ActID is preset to a marker so the test can see that a failed parse writes nothing into
        // the command.
        command.ActID = -7;
        std::string reason;
        EXPECT_EQ(ParseSentinelUrl(head + tail, command, reason), SentinelParse::Unreadable)
            << tail.substr(0, 80);
        EXPECT_FALSE(reason.empty());
        EXPECT_EQ(command.ActID, -7) << "nothing is taken from an unreadable command";
    }
}

TEST(SentinelCommandTest, OrdinaryAddressesAreNoCommands) {
    TSentinelCommand command;
    std::string reason;
    // An ordinary page address, or another path on the sentinel host, is reported as NotSentinel
    // rather than Unreadable.
    EXPECT_EQ(ParseSentinelUrl("http://127.0.0.1:8081/Modules/CallPopup.aspx?x=1", command, reason),
              SentinelParse::NotSentinel);
    EXPECT_EQ(ParseSentinelUrl("http://QUORVEL-BRIDGE.INVALID/OTHER", command, reason),
              SentinelParse::NotSentinel);
}

TEST(DialLinkTest, TelAndCalltoAddressesGiveTheirNumber) {
    struct Case {
        const char* url;
        const char* number;  // nullptr: no telephone link
    } cases[] = {
        {"tel:138-0013-8000", "138-0013-8000"},
        {"TEL:+86%20755%202626%201234", "+86 755 2626 1234"},
        {"tel:+86-10-6234-5678;ext=55", "+86-10-6234-5678"},
        {"tel:10086?body=x", "10086"},
        {"callto:13800138000", "13800138000"},
        {"callto://+8613800138000", "+8613800138000"},
        {"CallTo:%E7%94%B5%E8%AF%9D", "电话"},  // decoded; the dial pad refuses it
        {"tel:", ""},
        {"tel:100%", "100%"},
        {"http://127.0.0.1:8081/tel:138", nullptr},
        {"mailto:a@b.c", nullptr},
        {"te", nullptr},
        {"", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        const auto number = DialLinkNumber(c.url);
        ASSERT_EQ(number.has_value(), c.number != nullptr);
        if (number) {
            EXPECT_EQ(*number, c.number);
        }
    }
}

TEST(CallerNumberTest, SplitsTheCallerNumberText) {
    struct Case {
        std::string text;
        std::string number;
        int type;
        std::string info;
    } cases[] = {
        {"13800138000|2|广东深圳", "13800138000", 2, "广东深圳"},
        {"13800138000a|x", "13800138000", 0, ""},
        {"13800138000", "13800138000", 0, ""},
        {"", "", 0, ""},
        {"|||", "", 0, "|"},
        {"010-6234|1", "010", 1, ""},
        {"8001|3|a|b|c", "8001", 3, "a|b|c"},
        {"P123|2", "", 2, ""},
        {"123|99999999999999|i", "123", 0, "i"},
    };
    for (const Case& c : cases) {
        // The first field's leading digits are the number, so '010-6234' gives '010' and 'P123'
        // gives none; the second field is the type, 0 when not a number or too large; all after
        // the second bar, bars included, is the info.
        const TCallerNumber parsed = ParseCallerNumberText(c.text);
        EXPECT_EQ(parsed.number, c.number) << c.text;
        EXPECT_EQ(parsed.type, c.type) << c.text;
        EXPECT_EQ(parsed.info, c.info) << c.text;
    }
}

TEST(CallerNumberTest, TextBeforeBarIsTheFirstField) {
    // Text without a bar comes back whole.
    EXPECT_EQ(TextBeforeBar("{G-1}|/x.mp3"), "{G-1}");
    EXPECT_EQ(TextBeforeBar("{G-1}"), "{G-1}");
}

}  // namespace
}  // namespace webhost
