// The browser's check of a refused chain against CAFile's CAs and the host name.
#include <gtest/gtest.h>
#include <openssl/pem.h>
#include <openssl/x509.h>

#include <memory>

#include "client/service/CertificateChainCheck.h"
#include "client/service/TlsOptions.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestCa.h"

using service::ChainTrustedByCaBundle;
using service::ReadCaBundle;

namespace {

// The certificates of a PEM file in DER, as the browser hands them over.
std::vector<std::string> DerChain(const std::string& pemFile) {
    // Certificates are read one by one until PEM_read_bio_X509 finds no more. i2d_X509 allocates
    // each DER buffer, so it is copied into a string and then freed with OPENSSL_free.
    std::vector<std::string> chain;
    std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new_file(pemFile.c_str(), "r"), BIO_free);
    while (X509* cert = PEM_read_bio_X509(bio.get(), nullptr, nullptr, nullptr)) {
        unsigned char* der = nullptr;
        const int length = i2d_X509(cert, &der);
        chain.emplace_back(reinterpret_cast<char*>(der), static_cast<std::size_t>(length));
        OPENSSL_free(der);
        X509_free(cert);
    }
    return chain;
}

TEST(CertificateChainCheckTest, OnlyAChainOfCaFileForTheRightHostWithinItsDatesPasses) {
    testsupport::TempDir dir;
    testsupport::TestCa ca(dir.path(), "enterprise");
    testsupport::TestCa stranger(dir.path(), "stranger");
    std::string error;
    const std::string caPem = ReadCaBundle(ca.caFile(), error);
    ASSERT_FALSE(caPem.empty()) << error;
    const auto good = DerChain(ca.Issue("good", {"127.0.0.1", "::1", "svc.example.com"}).certFile);
    // A chain of only the first certificate of the issued file, used to check that the server
    // certificate alone verifies against the CA bundle.
    const auto leafOnly = std::vector<std::string>{good.front()};

    // Each case holds a chain, a host, the expected verdict and a text that the reason must
    // contain. An empty text always matches, because find("") returns 0, so the trusted cases
    // check only the verdict.
    struct Case {
        const char* what;
        std::vector<std::string> chain;
        std::string host;
        bool trusted;
        const char* reason;
    } cases[] = {
        {"IPv4 address", good, "127.0.0.1", true, ""},
        {"IPv6 address", good, "::1", true, ""},
        {"DNS name", good, "SVC.example.com", true, ""},
        {"server certificate alone", leafOnly, "127.0.0.1", true, ""},
        {"other host", good, "other.example.com", false, "mismatch"},
        {"other address", good, "127.0.0.2", false, "mismatch"},
        {"expired", DerChain(ca.Issue("old", {"127.0.0.1"}, -30, -1).certFile), "127.0.0.1", false,
         "expired"},
        {"not yet valid", DerChain(ca.Issue("new", {"127.0.0.1"}, 2, 30).certFile), "127.0.0.1",
         false, "not yet valid"},
        {"other CA", DerChain(stranger.Issue("s", {"127.0.0.1"}).certFile), "127.0.0.1", false,
         "self-signed"},
        {"no chain", {}, "127.0.0.1", false, "没有证书链"},
        {"garbage", {std::string("not DER")}, "127.0.0.1", false, "无法解析"},
        {"no host", good, "", false, "主机名"},
    };
    // SCOPED_TRACE adds the case name to any failure inside this iteration.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string reason;
        EXPECT_EQ(ChainTrustedByCaBundle(c.chain, c.host, caPem, reason), c.trusted) << reason;
        EXPECT_NE(reason.find(c.reason), std::string::npos) << reason;
    }
    std::string reason;
    // An empty CA bundle trusts nothing, not even the chain that passes above.
    EXPECT_FALSE(ChainTrustedByCaBundle(good, "127.0.0.1", "", reason));
}

}  // namespace
