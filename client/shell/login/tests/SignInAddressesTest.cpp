/*
 * Checks the sign-in address builders and the organization matcher. The KEY parameter is Md5Hex of
 * the signed text built from the account as typed, while the query carries an escaped copy, so the
 * two differ for any account that needs escaping. EncodeUserAccount escapes differently from the
 * lookup URL: it keeps its own character list and turns a space into '+'. MatchOrganization
 * rewrites its organization argument in place and also returns whether a name matched.
 */
#include <gtest/gtest.h>

#include "client/service/ApiSignature.h"
#include "client/shell/login/MatchOrganization.h"
#include "client/shell/login/SignInAddresses.h"

using service::Md5Hex;
using shell::AppLoginUrl;
using shell::EncodeUserAccount;
using shell::EnterpriseLookupUrl;
using shell::MatchOrganization;

namespace {

// This is the uppercase digest of the password "1234", which AppLoginUrl sends as PWD when AppId
// is 1.
const std::string kMd5Of1234 = "81DC9BDB52D04DC20036DBD8313ED055";

TEST(EnterpriseLookupUrl, SignsTheAccountAsTypedAndEscapesWhatAUrlCannotCarry) {
    struct Case {
        std::string account, onTheWire;
    } cases[] = {
        {"demo", "demo"},
        {"Demo-1.x_y~z", "Demo-1.x_y~z"},
        {" demo corp ", "%20demo%20corp%20"},
        {"演示中心", "%E6%BC%94%E7%A4%BA%E4%B8%AD%E5%BF%83"},
        {"a&b=c+d%#", "a%26b%3Dc%2Bd%25%23"},
    };
    for (const auto& c : cases) {
        // The signature covers the raw account. For example, " demo corp " is signed with its
        // spaces but sent as %20demo%20corp%20.
        const std::string signedText = "M=1021&EnterpriseID=" + c.account;
        EXPECT_EQ(EnterpriseLookupUrl("10.0.0.5", 8081, c.account),
                  "http://10.0.0.5:8081/api.aspx?KEY=" + Md5Hex(signedText) +
                      "&M=1021&EnterpriseID=" + c.onTheWire)
            << c.account;
    }
}

// Unlike the lookup URL, this encoder turns '~' into %7E and a space into '+'.
TEST(EncodeUserAccount, KeepsTheListedCharactersAndEncodesEveryOtherByte) {
    struct Case {
        std::string in, out;
    } cases[] = {
        {"agent1", "agent1"},
        {"张三", "%E5%BC%A0%E4%B8%89"},
        {"zhang san", "zhang+san"},
        {"a!$'()*-.@_z", "a!$'()*-.@_z"},
        {"a+b&c=d~e/f%", "a%2Bb%26c%3Dd%7Ee%2Ff%25"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(EncodeUserAccount(c.in), c.out) << c.in;
}

TEST(AppLoginUrl, ComposesEveryPartInOrder) {
    // The KEY signs only M=2001 and the enterprise id, so R, the account and the password stay
    // outside the signature.
    const std::string key = Md5Hex("M=2001&EnterpriseID=10001");
    EXPECT_EQ(
        AppLoginUrl("http://h:1/AppLogin.aspx", "10001", 7, "张 三", "1234", 1),
        "http://h:1/AppLogin.aspx?KEY=" + key +
            "&M=2001&EnterpriseID=10001&R=7&UserAccount=%E5%BC%A0+%E4%B8%89&PWD=" + kMd5Of1234);
    // AppId 100 sends the digest in lowercase; R has no leading zeros.
    EXPECT_EQ(AppLoginUrl("http://h:1/a", "10001", 999, "agent1", "1234", 100),
              "http://h:1/a?KEY=" + key +
                  "&M=2001&EnterpriseID=10001&R=999&UserAccount=agent1&PWD="
                  "81dc9bdb52d04dc20036dbd8313ed055");
}

// Names are compared case-insensitively and without surrounding whitespace, using the text before
// '_'. On a match, the list keeps every item from the matching one onward, with the items' own
// spacing unchanged. With no match only the last item is left: "a||b" leaves "b", and "" stays "".
TEST(MatchOrganization, KeepsTheListFromTheFirstMatchOrTheLastItem) {
    struct Case {
        std::string nick, org;
        bool match;
        std::string left;
    } cases[] = {
        {"service", "HQ_1|Service_2|Sales_3", true, "Service_2|Sales_3"},
        {"HQ", "HQ_1|Service_2|Sales_3", true, "HQ_1|Service_2|Sales_3"},
        {"nobody", "HQ_1|Service_2|Sales_3", false, "Sales_3"},
        {"  SALES\t", "HQ_1| sales _3", true, " sales _3"},
        {"Sales", "HQ|Sales", true, "Sales"},  // an item without "_" is its own name
        {"演示中心", "演示中心_01|客服部_0105", true, "演示中心_01|客服部_0105"},
        {"x", "", false, ""},
        {"x", "a||b", false, "b"},
    };
    for (const auto& c : cases) {
        // This is a copy, because MatchOrganization overwrites its argument.
        std::string org = c.org;
        EXPECT_EQ(MatchOrganization(c.nick, org), c.match) << c.nick << " in " << c.org;
        EXPECT_EQ(org, c.left) << c.nick << " in " << c.org;
    }
}

}  // namespace
