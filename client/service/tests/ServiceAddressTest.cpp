// The addresses built from the service host: a bare host keeps HTTP, a scheme is kept.
#include <gtest/gtest.h>

#include "client/service/ApiQuery.h"
#include "client/service/RecordingUpload.h"
#include "client/service/ServiceAddress.h"

using service::IsHttpsAddress;
using service::RecordingUploadUrl;
using service::ServiceBaseUrl;
using service::ServiceBaseUrlOf;
using service::ServiceHostPortText;
using service::TApiQuery;

namespace {

TEST(ServiceAddressTest, BaseAddressesOfHostValues) {
    struct Case {
        const char* host;
        int port;
        const char* base;      // ServiceBaseUrl
        const char* hostPort;  // ServiceHostPortText
    } cases[] = {
        {"127.0.0.1", 8081, "http://127.0.0.1:8081", "127.0.0.1:8081"},
        {"svc.example.com", 80, "http://svc.example.com:80", "svc.example.com:80"},
        {"svc.example.com/", 8081, "http://svc.example.com:8081", "svc.example.com:8081"},
        {"svc.example.com:8082", 8081, "http://svc.example.com:8082", "svc.example.com:8082"},
        {"http://svc.example.com", 8081, "http://svc.example.com:8081", "svc.example.com:8081"},
        {"http://svc.example.com:8082/", 8081, "http://svc.example.com:8082",
         "svc.example.com:8082"},
        {"https://svc.example.com", 8443, "https://svc.example.com:8443",
         "https://svc.example.com:8443"},
        {"https://svc.example.com/", 443, "https://svc.example.com:443",
         "https://svc.example.com:443"},
        {" HTTPS://svc.example.com:9443/base ", 8081, "https://svc.example.com:9443",
         "https://svc.example.com:9443"},
        {"https://svc.example.com", 0, "https://svc.example.com", "https://svc.example.com"},
        {"::1", 8081, "http://[::1]:8081", "[::1]:8081"},
        {"[::1]", 8081, "http://[::1]:8081", "[::1]:8081"},
        {"[fe80::1]:8082", 8081, "http://[fe80::1]:8082", "[fe80::1]:8082"},
        {"https://[::1]", 8443, "https://[::1]:8443", "https://[::1]:8443"},
        {"https://[2001:db8::5]:9443/", 8081, "https://[2001:db8::5]:9443",
         "https://[2001:db8::5]:9443"},
    };
    // Every address derived from one host value is checked against the same expected base, so the
    // API, the upload and the stored text cannot drift apart.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.host) + " " + std::to_string(c.port));
        EXPECT_EQ(ServiceBaseUrl(c.host, c.port), c.base);
        EXPECT_EQ(ServiceHostPortText(c.host, c.port), c.hostPort);
        // The pages built from the stored "host:port" reach the same base.
        EXPECT_EQ(ServiceBaseUrlOf(ServiceHostPortText(c.host, c.port)), c.base);
        // rfind(..., 0) == 0 holds only when the query URL begins with the base followed by the
        // API path and the signature key.
        EXPECT_EQ(TApiQuery(1000, "AgentID", "1")
                      .url(c.host, c.port)
                      .rfind(std::string(c.base) + "/api.aspx?KEY=", 0),
                  0u);
        // The recording upload address is the same base with the upload page and the agent number
        // as buid.
        EXPECT_EQ(RecordingUploadUrl(c.host, c.port, 8001),
                  std::string(c.base) + "/UploadFiles/demo.asp?buid=8001");
    }
}

// The scheme test ignores case and leading spaces; a bare host with no scheme is not HTTPS.
TEST(ServiceAddressTest, HttpsAddressesAreRecognisedInAnyCase) {
    EXPECT_TRUE(IsHttpsAddress("https://h/v/"));
    EXPECT_TRUE(IsHttpsAddress(" HTTPS://h/v/"));
    EXPECT_FALSE(IsHttpsAddress("http://h/v/"));
    EXPECT_FALSE(IsHttpsAddress("h"));
}

}  // namespace
