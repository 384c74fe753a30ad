// Fault injection and the request journal of the admin API, over HTTP.
#include <gtest/gtest.h>

#include <chrono>

#include "client/service/ApiSignature.h"
#include "tools/demo-service/src/ServiceAddress.h"
#include "tools/demo-service/tests/DemoServiceFixture.h"

using service::Md5Hex;

namespace demo::testing {
namespace {

// Test fixture built on the shared demo-service fixture; its helpers send signed API requests and
// reduce each answer to a status code.
class DemoFaultInjectionTest : public DemoServiceTest {
  protected:
    // Target of a signed lookup with message 1021, which answers 200 while no fault applies; the
    // tests use it as the request each fault hits.
    std::string lookup() const { return "/api.aspx?" + SignedQuery(1021, "EnterpriseID", "demo"); }
    // Returns -1 when the client got no response at all, so a dropped connection is told apart
    // from any HTTP status.
    int StatusOf(const std::string& target) {
        auto client = Client();
        auto res = client.Post(target.c_str());
        return res ? res->status : -1;
    }
};

TEST_F(DemoFaultInjectionTest, StatusFaultLastsForItsCountOrUntilCleared) {
    // Two hits of the fault give 500 and the third request passes; a fault whose count is used up
    // disappears from the fault list.
    PostAdmin("/admin/faults", R"({"path":"/api.aspx","mode":"status","status":500,"count":2})");
    EXPECT_EQ(StatusOf(lookup()), 500);
    EXPECT_EQ(StatusOf(lookup()), 500);
    EXPECT_EQ(StatusOf(lookup()), 200);
    EXPECT_TRUE(GetJson("/admin/faults")["faults"].empty());

    PostAdmin("/admin/faults", R"({"path":"/api.aspx","status":404})");  // count 0: until cleared
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(StatusOf(lookup()), 404);
    // With no mode given the fault still answers with its status, and hits counts each request it
    // answered, 3 here.
    EXPECT_EQ(GetJson("/admin/faults")["faults"][0]["hits"], 3);
    auto client = Client();
    // DELETE on the fault list removes every fault, so lookups answer 200 again.
    ASSERT_TRUE(client.Delete("/admin/faults"));
    EXPECT_EQ(StatusOf(lookup()), 200);
}

TEST_F(DemoFaultInjectionTest, MatchLimitsAFaultToOneMessageAndQueryFormWorks) {
    // The same kind of fault given as query parameters with an empty body; match=M%3D1002 decodes
    // to M=1002, so the 1021 lookup passes and only the 1002 request gets 503.
    PostAdmin("/admin/faults?path=/api.aspx&match=M%3D1002&mode=status&status=503", "");
    EXPECT_EQ(StatusOf(lookup()), 200);
    EXPECT_EQ(StatusOf("/api.aspx?" + SignedQuery(1002, "AgentID", "8001")), 503);
    // A fault on one path leaves the others alone.
    PostAdmin("/admin/faults", R"({"path":"/probe","status":502,"count":1})");
    auto client = Client();
    auto probe = client.Get("/probe");
    ASSERT_TRUE(probe);
    EXPECT_EQ(probe->status, 502);
    probe = client.Get("/probe");
    ASSERT_TRUE(probe);
    EXPECT_EQ(probe->status, 200);
}

TEST_F(DemoFaultInjectionTest, DelayFaultAnswersNormallyAfterTheDelay) {
    // Delay mode holds the answer for delayMs and then serves the real reply, so the state is the
    // normal 1000 and at least 300 ms have passed.
    PostAdmin("/admin/faults", R"({"path":"/api.aspx","mode":"delay","delayMs":300,"count":1})");
    const auto start = std::chrono::steady_clock::now();
    const Json answer = PostJson(lookup());
    const auto elapsed = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(answer["State"], 1000);
    EXPECT_GE(elapsed, std::chrono::milliseconds(300));
}

TEST_F(DemoFaultInjectionTest, DropFaultClosesTheConnectionWithoutAnswer) {
    PostAdmin("/admin/faults", R"({"path":"/api.aspx","mode":"drop","count":1})");
    // Sent over a raw socket so the test can see whether any byte came back before the peer
    // closed.
    const RawExchange raw =
        SendRaw(service_->port(), "GET " + lookup() + " HTTP/1.1\r\nHost: x\r\n\r\n", false);
    EXPECT_TRUE(raw.peerClosed);
    EXPECT_EQ(raw.received, "");
    // With count 1 the drop is used up, and the next lookup is answered.
    EXPECT_EQ(StatusOf(lookup()), 200);
    const Json journal = GetJson("/admin/requests");
    // The journal keeps both lookups; the dropped one has status 0 because no answer was written.
    ASSERT_EQ(journal["requests"].size(), 2u);
    EXPECT_EQ(journal["requests"][0]["status"], 0) << "a dropped request was answered";

    PostAdmin("/admin/faults", R"({"path":"/api.aspx","mode":"drop","count":1})");
    auto client = Client();
    // Through the HTTP client a dropped connection shows up as a failed result rather than as a
    // status.
    auto res = client.Post(lookup().c_str());
    EXPECT_FALSE(res) << "status " << res->status;
}

TEST_F(DemoFaultInjectionTest, BadFaultRequestsAreRefused) {
    // Each body breaks one rule: not JSON, no path, unknown mode, a status below 100, a status of
    // the wrong type, an overlong delay, a negative count, and an array instead of an object.
    const char* bodies[] = {
        "not json",
        R"({"mode":"status"})",
        R"({"path":"/api.aspx","mode":"explode"})",
        R"({"path":"/api.aspx","status":99})",
        R"({"path":"/api.aspx","status":"abc"})",
        R"({"path":"/api.aspx","mode":"delay","delayMs":999999999})",
        R"({"path":"/api.aspx","count":-1})",
        R"(["path"])",
    };
    for (const char* body : bodies) {
        SCOPED_TRACE(body);
        const Json answer = PostAdmin("/admin/faults", body, 400);
        EXPECT_TRUE(answer["error"].is_string());
    }
    // None of the refused requests left a fault behind.
    EXPECT_TRUE(GetJson("/admin/faults")["faults"].empty());
    // An unknown admin path also gets 404 with a JSON error.
    EXPECT_EQ(PostAdmin("/admin/nothing", "", 404)["error"].is_string(), true);
}

TEST_F(DemoFaultInjectionTest, JournalHoldsTheRawTargetHeadersAndBodyDigest) {
    // The journal's last sequence number; asking later with since=before lists only the entries
    // made after this point.
    const long long before = GetJson("/admin/requests")["last"];
    // Sent raw, so that the bytes on the wire are exactly these.
    const std::string target = "/api.aspx?" + SignedQuery(1001, "AgentID", "8001") +
                               "&TeleNumber=%31%33&Guid=%22g%22&Name=张三";
    const RawExchange raw = SendRaw(service_->port(),
                                    "POST " + target +
                                        " HTTP/1.1\r\nHost: x\r\nX-Test: fault-journal\r\n"
                                        "Connection: close\r\nContent-Length: 10\r\n\r\nbody bytes",
                                    false);
    // rfind at position 0 tests that the raw reply starts with this status line.
    EXPECT_EQ(raw.received.rfind("HTTP/1.1 200", 0), 0u) << raw.received;
    EXPECT_EQ(PostJson("/api.aspx?" + SignedQuery(1021, "EnterpriseID", "x"))["State"], 4007);

    const Json journal = GetJson("/admin/requests?since=" + std::to_string(before));
    const Json& list = journal["requests"];
    // Only the two API requests are listed, because the GET of the journal itself is not recorded.
    ASSERT_EQ(list.size(), 2u) << "admin requests are not journaled";
    const Json& first = list[0];
    EXPECT_EQ(first["target"], target);  // as sent: escapes kept, raw bytes kept
    EXPECT_EQ(first["method"], "POST");
    EXPECT_EQ(first["path"], "/api.aspx");
    EXPECT_EQ(first["bodySize"], 10);
    EXPECT_EQ(first["bodyMd5"], Md5Hex("body bytes"));
    bool sawHeader = false;
    for (const auto& h : first["headers"]) {
        if (h[0] == "X-Test" && h[1] == "fault-journal")
            sawHeader = true;
        // REMOTE_ADDR never came over the wire, so it must not appear among the journaled headers.
        EXPECT_NE(h[0], "REMOTE_ADDR");
    }
    EXPECT_TRUE(sawHeader);
    // seq grows with each journaled request.
    EXPECT_GT(list[1]["seq"].get<long long>(), first["seq"].get<long long>());

    auto client = Client();
    ASSERT_TRUE(client.Delete("/admin/requests"));
    EXPECT_TRUE(GetJson("/admin/requests")["requests"].empty());
}

TEST(DemoLoopbackAddressTest, OnlyLoopbackPeersCount) {
    const std::pair<const char*, bool> cases[] = {
        {"127.0.0.1", true},        {"127.8.9.10", true}, {"::1", true},
        {"::ffff:127.0.0.1", true}, {"10.0.0.1", false},  {"192.168.1.20", false},
        {"::ffff:10.0.0.1", false}, {"fe80::1", false},   {"", false},
        {"localhost", false},
    };
    for (const auto& [address, loopback] : cases)
        EXPECT_EQ(IsLoopbackAddress(address), loopback) << address;
}

}  // namespace
}  // namespace demo::testing
