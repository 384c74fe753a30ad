// The sign-in against the demo service on HTTPS, with the real exchanges: the
// certificate checked against CAFile, its refusal shown, never a fall back to HTTP.
#include "client/service/TlsOptions.h"
#include "client/shell/login/SignInAddresses.h"
#include "client/shell/login/tests/LoginFixture.h"
#include "tests/support/TestCa.h"
#include "tools/demo-service/src/DemoService.h"

using core::ServiceHostPort;
using service::kCertificateRefused;
using shell::kVersionDocumentPath;

namespace {

// Runs the demo service over TLS with a certificate from the test CA. Each test then decides
// whether the client is given that CA.
class LoginOverTlsTest : public LoginFixture {
  protected:
    void StartTlsDemo(const testsupport::IssuedCertificate& cert,
                      std::vector<std::pair<std::string, std::string>> settings = {}) {
        demo::DemoServiceOptions o;
        // Port 0 lets the service pick a free port; baseUrl() and port() report the one it took.
        o.port = 0;
        o.dbPath = ":memory:";
        o.tlsCert = cert.certFile;
        o.tlsKey = cert.keyFile;
        o.settings = std::move(settings);
        demo = std::make_unique<demo::DemoService>(o);
        std::string error;
        ASSERT_TRUE(demo->start(error)) << error;
        // The version address comes from baseUrl(), so its scheme follows the service.
        PointVersionAt(demo->baseUrl() + kVersionDocumentPath);
    }
    // A remembered password with AutoLogin makes the presenter sign in by itself after the version
    // answer.
    void AutoSignIn() {
        WriteIni("Company", "demo");
        WriteIni("User", "agent1");
        WriteIni("LogPSW", "1");
        WriteIni("PSW", "1234");
        WriteIni("AutoLogin", "1");
    }

    testsupport::TestCa ca{dir.path(), "enterprise"};
    std::unique_ptr<demo::DemoService> demo;
};

// Without CAFile the client refuses the test CA's certificate, and the notice names the host. Ten
// one-second ticks finish the countdown and send exactly one retry, giving two requests, both
// https. The demo's empty journal shows that nothing got through.
TEST_F(LoginOverTlsTest, RefusedCertificateIsNamedAndRetriedOverHttpsOnly) {
    StartTlsDemo(ca.Issue("service", {"127.0.0.1"}));
    AutoSignIn();
    Create();
    presenter->StartUp();
    Settle();
    const std::string refused = std::string(kCertificateRefused) + " 127.0.0.1: ";
    EXPECT_EQ(view.notice.rfind(refused, 0), 0u) << view.notice;
    EXPECT_NE(view.notice.find("certificate"), std::string::npos) << view.notice;
    EXPECT_NE(logText().find(refused), std::string::npos);
    for (int i = 0; i < 10; ++i) {
        clock.advance(1000);
        timer->tick();
    }
    Settle();
    ASSERT_EQ(requests.size(), 2u);
    for (const auto& r : requests)
        EXPECT_EQ(r.url.rfind("https://", 0), 0u) << r.url;
    EXPECT_EQ(view.notice.rfind(refused, 0), 0u) << view.notice;
    EXPECT_FALSE(presenter->Prepared());
    EXPECT_EQ(main.count("LoginAgent"), 0);
    EXPECT_TRUE(demo->journal().since(0).empty());
}

TEST_F(LoginOverTlsTest, WithCaFileEveryAddressOfTheSignInIsHttps) {
    StartTlsDemo(ca.Issue("service", {"127.0.0.1"}));
    AutoSignIn();
    WriteIni("CAFile", ca.caFile());
    Create();
    presenter->StartUp();
    Settle();
    // The first Settle brings the version answer. The second brings the look-up and the
    // application sign-in it starts.
    Settle();
    ASSERT_EQ(main.count("LoginAgent"), 1) << logText();
    // The agent host passed to the main window carries the https scheme.
    EXPECT_EQ(main.host, "https://127.0.0.1");
    EXPECT_EQ(ServiceHostPort(), "https://127.0.0.1:" + std::to_string(demo->port()));
    ASSERT_GE(requests.size(), 3u);
    for (const auto& r : requests)
        EXPECT_EQ(r.url.rfind("https://127.0.0.1:" + std::to_string(demo->port()) + "/", 0), 0u)
            << r.url;
}

// Without a version document, a bare Host behind an https version address stays on HTTPS.
TEST_F(LoginOverTlsTest, BareHostFallbackBehindHttpsVersionAddressIsHttps) {
    // The configured Host has no scheme, yet the service address takes https from the version
    // address.
    StartTlsDemo(ca.Issue("service", {"127.0.0.1"}), {{"VersionState", "5000"}});
    WriteIni("CAFile", ca.caFile());
    WriteIni("Host", "127.0.0.1");
    WriteIni("Port", std::to_string(demo->port()));
    Create();
    presenter->StartUp();
    Settle();
    EXPECT_TRUE(presenter->Prepared());
    EXPECT_EQ(ServiceHostPort(), "https://127.0.0.1:" + std::to_string(demo->port()));
}

}  // namespace
