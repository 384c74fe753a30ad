// HTTPS to the service over loopback: certificates from a CA made by the test,
// verified by the exchanges of the API and the recording upload.
#include <gtest/gtest.h>

#include <atomic>
#include <fstream>

#include "client/service/HttpRequest.h"
#include "client/service/RecordingUpload.h"
#include "tests/support/ConnectProxy.h"
#include "tests/support/LoopbackTlsServer.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestCa.h"

using callrecords::TVocFileInfo;
using service::HttpRequest;
using service::kCertificateRefused;
using service::ReadCaBundle;
using service::THttpResult;
using service::THttpTimeouts;
using service::TRecordingUploadResult;
using service::TTlsOptions;
using service::UploadRecording;

namespace {

// An HTTPS server on 127.0.0.1 that answers every request and counts them.
class TlsServer {
  public:
    // The pre-routing handler answers every request whatever its path or method. The count is
    // atomic because the handler runs on the server's thread while the test reads it. Whether
    // Start succeeded is kept for valid().
    explicit TlsServer(const testsupport::IssuedCertificate& cert) : tls_(cert) {
        // Before the library's own checks, which refuse the upload's bare multipart type.
        tls_.server.set_pre_routing_handler(
            [this](const httplib::Request&, httplib::Response& res) {
                ++requests_;
                res.set_content(R"({"State":1000})", "application/json");
                return httplib::Server::HandlerResponse::Handled;
            });
        started_ = tls_.Start();
    }
    bool valid() const { return started_; }
    int port() const { return tls_.port(); }
    // The "localhost" form checks the certificate's second name against the same port.
    std::string url(const std::string& host = "127.0.0.1") const {
        return "https://" + host + ":" + std::to_string(port()) + "/api.aspx?M=1000";
    }
    int requests() const { return requests_; }

  private:
    std::atomic<int> requests_{0};
    testsupport::LoopbackTlsServer tls_;
    bool started_ = false;
};

// The members are built in order: the temporary folder, then the "enterprise" CA made inside it,
// then the TLS options that point at that CA's file.
class TlsTransportTest : public ::testing::Test {
  protected:
    testsupport::TempDir dir_;
    testsupport::TestCa ca_{dir_.path(), "enterprise"};
    THttpTimeouts timeouts_{5'000, 10'000};
    TTlsOptions trusting_{ca_.caFile()};
};

TEST_F(TlsTransportTest, AnExtraCaOfCaFileIsTrustedForApiAndUpload) {
    TlsServer server(ca_.Issue("good", {"127.0.0.1", "localhost"}));
    ASSERT_TRUE(server.valid());

    const THttpResult answer = HttpRequest(server.url(), timeouts_, trusting_);
    EXPECT_EQ(answer.code, 1) << answer.text;
    EXPECT_EQ(answer.text, R"({"State":1000})");
    EXPECT_EQ(HttpRequest(server.url("localhost"), timeouts_, trusting_).code, 1);

    const std::string mp3 = dir_.file("a.mp3");
    std::ofstream(mp3) << "ID3 recorded";
    const TRecordingUploadResult upload = UploadRecording(
        "https://127.0.0.1", server.port(), TVocFileInfo{8001, "{V}", mp3}, timeouts_, trusting_);
    EXPECT_TRUE(upload.ok) << upload.message;
    EXPECT_EQ(server.requests(), 3);
}

// Each refused certificate: the exchange fails naming the host and the reason, and no request
// reaches the server.
TEST_F(TlsTransportTest, RefusedCertificatesNameHostAndReasonAndSendNothing) {
    // A second CA in the same folder whose certificates the trusting options do not accept.
    testsupport::TestCa stranger(dir_.path(), "stranger");
    struct Case {
        const char* what;
        testsupport::IssuedCertificate cert;
        TTlsOptions tls;
        const char* reason;
    } cases[] = {
        {"unknown CA", ca_.Issue("nocafile", {"127.0.0.1"}), TTlsOptions{}, "certificate"},
        {"other CA", stranger.Issue("stranger", {"127.0.0.1"}), trusting_, "certificate"},
        {"other host name", ca_.Issue("otherhost", {"service.example.com"}), trusting_,
         "127.0.0.1"},
        {"expired", ca_.Issue("expired", {"127.0.0.1"}, -30, -1), trusting_, "expired"},
    };
    // Each case gets its own server with its own certificate, so the request count starts at 0 for
    // every case.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TlsServer server(c.cert);
        ASSERT_TRUE(server.valid());
        const THttpResult answer = HttpRequest(server.url(), timeouts_, c.tls);
        EXPECT_EQ(answer.code, -1);
        EXPECT_NE(answer.text.find(std::string(kCertificateRefused) + " 127.0.0.1: "),
                  std::string::npos)
            << answer.text;
        EXPECT_NE(answer.text.find(c.reason), std::string::npos) << answer.text;

        const std::string mp3 = dir_.file("b.mp3");
        std::ofstream(mp3) << "ID3";
        const TRecordingUploadResult upload = UploadRecording(
            "https://127.0.0.1", server.port(), TVocFileInfo{8001, "{V}", mp3}, timeouts_, c.tls);
        // A refused upload reports site -10 and a message that begins with the certificate-refused
        // text.
        EXPECT_FALSE(upload.ok);
        EXPECT_EQ(upload.site, -10);
        EXPECT_EQ(upload.message.rfind(kCertificateRefused, 0), 0u) << upload.message;
        // No request is counted, because the refusal comes in the TLS handshake before any HTTP
        // request is sent.
        EXPECT_EQ(server.requests(), 0);
    }
}

// A CA file that is missing or holds no certificate makes ReadCaBundle return nothing and name the
// file in its error. A request using such a file fails with code -1, names the file, and sends no
// request.
TEST_F(TlsTransportTest, AnUnusableCaFileIsReportedAndLeavesTheSystemStore) {
    std::string error;
    EXPECT_TRUE(ReadCaBundle(dir_.file("missing.pem"), error).empty());
    EXPECT_NE(error.find("missing.pem"), std::string::npos);
    std::ofstream(dir_.file("junk.pem")) << "not a certificate";
    error.clear();
    EXPECT_TRUE(ReadCaBundle(dir_.file("junk.pem"), error).empty());
    EXPECT_NE(error.find("junk.pem"), std::string::npos);

    TlsServer server(ca_.Issue("good", {"127.0.0.1"}));
    const THttpResult answer =
        HttpRequest(server.url(), timeouts_, TTlsOptions{dir_.file("junk.pem")});
    EXPECT_EQ(answer.code, -1);
    EXPECT_NE(answer.text.find("junk.pem"), std::string::npos) << answer.text;
    EXPECT_EQ(server.requests(), 0);
}

// The proxy environment is honoured: through the proxy, and direct for no_proxy's hosts.
TEST_F(TlsTransportTest, ExchangesGoThroughTheProxyOfTheEnvironmentUnlessNoProxy) {
    // Both spellings of no_proxy are unset first, so the environment cannot bypass the proxy. The
    // API request and the upload each open one CONNECT tunnel to the server's port, 2 in all.
    TlsServer server(ca_.Issue("good", {"127.0.0.1"}));
    testsupport::ConnectProxy proxy;
    setenv("https_proxy", proxy.url().c_str(), 1);
    unsetenv("no_proxy");
    unsetenv("NO_PROXY");
    EXPECT_EQ(HttpRequest(server.url(), timeouts_, trusting_).code, 1);
    const std::string mp3 = dir_.file("a.mp3");
    std::ofstream(mp3) << "ID3";
    EXPECT_TRUE(UploadRecording("https://127.0.0.1", server.port(), TVocFileInfo{8001, "{V}", mp3},
                                timeouts_, trusting_)
                    .ok);
    const auto tunnels = proxy.Requests();
    ASSERT_EQ(tunnels.size(), 2u);
    for (const auto& t : tunnels)
        EXPECT_EQ(t.requestLine,
                  "CONNECT 127.0.0.1:" + std::to_string(server.port()) + " HTTP/1.1");

    setenv("no_proxy", "localhost,127.0.0.1", 1);
    EXPECT_EQ(HttpRequest(server.url(), timeouts_, trusting_).code, 1);
    EXPECT_EQ(proxy.Requests().size(), 2u);
    unsetenv("https_proxy");
    unsetenv("no_proxy");
    EXPECT_EQ(server.requests(), 3);
}

}  // namespace
