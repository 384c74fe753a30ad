// The whole system over HTTPS: the demo service with a certificate from a CA
// made by the test. With the CA in CAFile the client signs in and every call
// goes over TLS; without it, or for a certificate of another host or an expired
// one, nothing reaches the service and nothing goes over plain HTTP.
#include <algorithm>
#include <chrono>
#include <string>

#include "DesktopClientFixture.h"
#include "tests/support/ConnectProxy.h"
#include "tests/support/TestCa.h"
#include "tests/support/TextCount.h"

using namespace std::chrono_literals;

namespace e2e {
namespace {

class DesktopTlsTest : public DesktopClientTest {
  protected:
    // The service again on its port, now on HTTPS with the certificate.
    void ServeTls(const testsupport::IssuedCertificate& cert) {
        service_->Stop();
        service_->UseTls(cert.certFile, cert.keyFile);
        service_->Start();
    }
    // The service on HTTPS with a certificate for 127.0.0.1 and the client trusting its CA:
    // signed in, and one answered call delivered.
    void SignInAndCallOverTls() {
        ServeTls(ca_.Issue("service", {"127.0.0.1"}));
        settings_["CAFile"] = ca_.caFile();
        StartClient();
        Screenshot("signed-in");
        AnsweredCall("13800138000");
        ASSERT_TRUE(WaitForCallLogs(1)) << Diagnostics();
    }
    // No address of the service's port over plain HTTP anywhere in the client's log.
    void ExpectNothingOverHttp() {
        const std::string plain = "http://127.0.0.1:" + std::to_string(service_->port());
        EXPECT_EQ(ClientLog().find(plain), std::string::npos) << Diagnostics();
    }

    testsupport::TestCa ca_{tmp_.path(), "enterprise"};
};

TEST_F(DesktopTlsTest, WithCaFileSignsInAndEveryCallGoesOverTls) {
    ASSERT_NO_FATAL_FAILURE(SignInAndCallOverTls());
    // The engine does not know the CA: the page loaded because our check passed.
    EXPECT_NE(ClientLog().find("页面证书由 CAFile 验证通过: 127.0.0.1"), std::string::npos)
        << Diagnostics();
    EXPECT_GE(WaitForPageEvents(4).size(), 4u) << Diagnostics();
    EXPECT_TRUE(WaitFor([&] { return service_->Recordings().size() == 1; }, 30s)) << Diagnostics();
    EXPECT_EQ(service_->CallLogs()[0]["TeleNumber"], "13800138000");
    EXPECT_FALSE(service_->TargetsContaining("M=1001").empty()) << "no caller look-up";
    Screenshot("after-call");
    ExpectNothingOverHttp();
}

// https_proxy: the client's exchanges and its browser's pages all go through the proxy, so
// every request the service received came in over one of the proxy's tunnels.
TEST_F(DesktopTlsTest, EveryRequestGoesThroughTheProxyOfTheEnvironment) {
    testsupport::ConnectProxy proxy;
    env_["https_proxy"] = proxy.url();
    env_["no_proxy"] = "";
    ASSERT_NO_FATAL_FAILURE(SignInAndCallOverTls());
    EXPECT_TRUE(WaitFor([&] { return service_->Recordings().size() == 1; }, 30s)) << Diagnostics();

    std::vector<std::string> tunnels;
    bool browserTunnel = false, clientTunnel = false;
    for (const auto& r : proxy.Requests()) {
        EXPECT_EQ(r.requestLine,
                  "CONNECT 127.0.0.1:" + std::to_string(service_->port()) + " HTTP/1.1");
        tunnels.push_back("127.0.0.1:" + std::to_string(r.upstreamPort));
        (r.userAgent.find("QtWebEngine") != std::string::npos ? browserTunnel : clientTunnel) =
            true;
    }
    EXPECT_TRUE(browserTunnel && clientTunnel) << proxy.Requests().size() << " tunnels";
    const auto requests = service_->Requests();
    ASSERT_FALSE(requests.empty());
    for (const auto& r : requests) {
        const std::string remote = r.value("remote", std::string());
        EXPECT_NE(std::find(tunnels.begin(), tunnels.end(), remote), tunnels.end())
            << r.value("target", std::string()) << " came from " << remote;
    }
}

// no_proxy naming the loopback address: nothing goes through the proxy.
TEST_F(DesktopTlsTest, NoProxyLetsLoopbackBypassTheProxy) {
    testsupport::ConnectProxy proxy;
    env_["https_proxy"] = proxy.url();
    env_["no_proxy"] = "localhost,127.0.0.1";
    ASSERT_NO_FATAL_FAILURE(SignInAndCallOverTls());
    EXPECT_TRUE(proxy.Requests().empty()) << proxy.Requests().front().requestLine;
}

struct RefusedCertificate {
    const char* name;
    bool caFile;                     // CAFile names the test's CA
    std::vector<std::string> hosts;  // the certificate's names
    int fromDays, toDays;            // its validity around now
    const char* reason;              // in the log's refusal
};

void PrintTo(const RefusedCertificate& c, std::ostream* out) {
    *out << c.name;
}

class DesktopTlsRefusedTest : public DesktopTlsTest,
                              public ::testing::WithParamInterface<RefusedCertificate> {};

TEST_P(DesktopTlsRefusedTest, NothingReachesTheServiceAndTheProblemIsNamed) {
    const RefusedCertificate& c = GetParam();
    ServeTls(ca_.Issue("service", c.hosts, c.fromDays, c.toDays));
    if (c.caFile)
        settings_["CAFile"] = ca_.caFile();
    WriteSettings();
    client_ = LaunchClient("quorvel.out");

    const std::string refused = "服务器证书未通过验证 127.0.0.1: ";
    // Refused at the start and again at the next attempt, never over HTTP in between.
    ASSERT_TRUE(WaitFor([&] { return testsupport::CountOf(ClientLog(), refused) >= 2; }, 40s))
        << Diagnostics();
    Screenshot("refused");
    EXPECT_NE(ClientLog().find(c.reason), std::string::npos) << Diagnostics();
    ASSERT_TRUE(client_->Running()) << Diagnostics();
    EXPECT_TRUE(service_->Requests().empty()) << Diagnostics();
    ExpectNothingOverHttp();
}

INSTANTIATE_TEST_SUITE_P(
    Each, DesktopTlsRefusedTest,
    ::testing::Values(
        RefusedCertificate{"WithoutCaFile", false, {"127.0.0.1"}, -1, 30, "certificate"},
        RefusedCertificate{"OtherHostName", true, {"service.example.com"}, -1, 30, "127.0.0.1'"},
        RefusedCertificate{"Expired", true, {"127.0.0.1"}, -30, -1, "expired"}),
    [](const ::testing::TestParamInfo<RefusedCertificate>& info) { return info.param.name; });

}  // namespace
}  // namespace e2e
