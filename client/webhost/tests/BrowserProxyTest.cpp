// The browser's proxy flags from the standard proxy environment.
#include "client/webhost/BrowserProxy.h"

#include <gtest/gtest.h>

#include <map>

using webhost::BrowserProxyFlags;

namespace {

// Each case maps an environment to the exact flags expected.
TEST(BrowserProxyTest, FlagsFollowTheEnvironmentAsLibcurlReadsIt) {
    using Env = std::map<std::string, std::string>;
    using Flags = std::vector<std::string>;
    // what names the case in the failure trace; flags lists the expected flags in order, and an
    // empty list means no proxy flags at all.
    struct Case {
        const char* what;
        Env env;
        Flags flags;
    } cases[] = {
        {"no proxy", {}, {}},
        {"no_proxy alone", {{"no_proxy", "localhost"}}, {}},
        {"https only, loopback through it",
         {{"https_proxy", "http://127.0.0.1:3128/"}},
         {"--proxy-server=https=http://127.0.0.1:3128", "--proxy-bypass-list=<-loopback>"}},
        {"both, upper-case HTTPS_PROXY",
         {{"HTTPS_PROXY", "proxy:8443"}, {"http_proxy", "proxy:8080"}},
         {"--proxy-server=http=proxy:8080;https=proxy:8443", "--proxy-bypass-list=<-loopback>"}},
        {"HTTP_PROXY is not trusted", {{"HTTP_PROXY", "evil:1"}}, {}},
        {"all_proxy for both",
         {{"all_proxy", "socks5://p:1080"}},
         {"--proxy-server=http=socks5://p:1080;https=socks5://p:1080",
          "--proxy-bypass-list=<-loopback>"}},
        {"no_proxy hosts and loopback go direct",
         {{"https_proxy", "p:1"}, {"no_proxy", " .Example.com, 127.0.0.1 ,10.0.0.0/8"}},
         {"--proxy-server=https=p:1",
          "--proxy-bypass-list=example.com;*.example.com;127.0.0.1;10.0.0.0/8"}},
        {"NO_PROXY when no_proxy is unset",
         {{"https_proxy", "p:1"}, {"NO_PROXY", "localhost"}},
         {"--proxy-server=https=p:1", "--proxy-bypass-list=localhost;*.localhost"}},
        {"no_proxy * goes direct everywhere",
         {{"https_proxy", "p:1"}, {"no_proxy", "*"}},
         {"--no-proxy-server"}},
    };
    // The cases cover several rules. Only upper-case HTTP_PROXY is ignored, while HTTPS_PROXY and
    // NO_PROXY count. no_proxy entries are trimmed, lower-cased and lose a leading dot. Each host
    // name is also given as a wildcard for its subdomains. Without no_proxy, the bypass list
    // removes the implicit loopback bypass, so loopback goes through the proxy.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Env& env = c.env;
        // An unset name reads as an empty string, so empty and unset variables look the same to
        // BrowserProxyFlags.
        EXPECT_EQ(BrowserProxyFlags([&env](const char* name) {
                      const auto it = env.find(name);
                      return it == env.end() ? std::string() : it->second;
                  }),
                  c.flags);
    }
}

}  // namespace
