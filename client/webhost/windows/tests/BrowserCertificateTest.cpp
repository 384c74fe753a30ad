// The real browser engine against an HTTPS page on loopback whose certificate it does not know:
// the page loads only when our check against CAFile passes, else the refusal stands in its place.
#include <gtest/gtest.h>

#include <atomic>

#include "client/service/TlsOptions.h"
#include "client/webhost/windows/WebEngineBrowser.h"
#include "client/webhost/windows/tests/BrowserTestApp.h"
#include "tests/support/LoopbackTlsServer.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestCa.h"

using service::SetServiceTlsOptions;

namespace webhost {
namespace {

using testing::RunScript;
using testing::WaitUntil;

// Serves one page and counts its requests.
class PageServer {
  public:
    explicit PageServer(const testsupport::IssuedCertificate& cert) : tls_(cert) {
        tls_.server.Get("/page", [this](const httplib::Request&, httplib::Response& res) {
            ++requests_;
            res.set_content("<!DOCTYPE html><title>served</title><p>page</p>", "text/html");
        });
        EXPECT_TRUE(tls_.Start());
    }
    std::string url() const { return "https://127.0.0.1:" + std::to_string(tls_.port()) + "/page"; }
    int requests() const { return requests_; }

  private:
    std::atomic<int> requests_{0};
    testsupport::LoopbackTlsServer tls_;
};

class BrowserCertificateTest : public ::testing::Test {
  protected:
    void SetUp() override { testing::BrowserApp(); }
    void TearDown() override { SetServiceTlsOptions({}); }

    // The page's text once it shows `expected`, or whatever it shows when the wait runs out. The
    // engine's own error page comes and goes before the refusal replaces it, so any text will not
    // do.
    std::string Load(WebEngineBrowser& browser, const std::string& url,
                     const std::string& expected) {
        browser.LoadUrl(url);
        std::string text;
        WaitUntil([&] {
            text = RunScript(browser.page(), "document.body ? document.body.innerText : ''")
                       .toString()
                       .toStdString();
            return text.find(expected) != std::string::npos;
        });
        return text;
    }

    testsupport::TempDir dir_;
    testsupport::TestCa ca_{dir_.path(), "enterprise"};
};

TEST_F(BrowserCertificateTest, OnlyAChainOfCaFileForTheHostLoads) {
    struct Case {
        const char* what;
        bool caFile;
        std::vector<std::string> hosts;
        int fromDays, toDays;
        bool loads;
        const char* shown;
    } cases[] = {
        {"CA of CAFile", true, {"127.0.0.1"}, -1, 30, true, "page"},
        {"no CAFile", false, {"127.0.0.1"}, -1, 30, false, "服务器证书未通过验证 127.0.0.1: "},
        {"other host", true, {"svc.example.com"}, -1, 30, false, "CAFile: "},
        {"expired", true, {"127.0.0.1"}, -30, -1, false, "expired"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetServiceTlsOptions({c.caFile ? ca_.caFile() : std::string()});
        PageServer server(ca_.Issue("page" + std::to_string(++n), c.hosts, c.fromDays, c.toDays));
        WebEngineBrowser browser;
        const std::string text = Load(browser, server.url(), c.shown);
        EXPECT_NE(text.find(c.shown), std::string::npos) << text;
        EXPECT_EQ(server.requests() > 0, c.loads) << text;
    }
}

}  // namespace
}  // namespace webhost
