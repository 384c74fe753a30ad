// The proxy environment as the requests and the connectivity probe read it.
#include "client/service/ProxyEnvironment.h"

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <unistd.h>

#include <map>

#include "client/service/ConnectionProbe.h"
#include "tests/support/ConnectProxy.h"

using service::CanReachAddress;
using service::ProxyFor;
using service::ReadProxyEnvironment;
using service::TProxyEnvironment;

namespace {

TEST(ProxyEnvironmentTest, ProxyForEachSchemeAndHost) {
    const std::map<std::string, std::string> env = {
        {"https_proxy", "http://secure:3128/"},
        {"http_proxy", "plain:8080"},
        {"HTTP_PROXY", "ignored:1"},
        {"no_proxy", " .Example.com,127.0.0.1, intranet "},
    };
    // Variables are read through the given lookup function, so the test reads its map, not the
    // process environment.
    const TProxyEnvironment proxies = ReadProxyEnvironment([&env](const char* name) {
        const auto it = env.find(name);
        return it == env.end() ? std::string() : it->second;
    });
    struct Case {
        const char* scheme;
        const char* host;
        const char* proxy;
    } cases[] = {
        {"https", "svc.cloud.test", "http://secure:3128"},
        {"HTTPS", "svc.cloud.test", "http://secure:3128"},
        {"http", "svc.cloud.test", "plain:8080"},
        {"https", "example.com", ""},
        {"https", "svc.EXAMPLE.com", ""},
        {"https", "badexample.com", "http://secure:3128"},
        {"https", "127.0.0.1", ""},
        {"https", "127.0.0.10", "http://secure:3128"},
        {"http", "intranet", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ProxyFor(proxies, c.scheme, c.host), c.proxy) << c.scheme << "://" << c.host;

    TProxyEnvironment everywhereDirect = proxies;
    // allDirect overrides every proxy variable, so no proxy is returned for any host.
    everywhereDirect.allDirect = true;
    EXPECT_EQ(ProxyFor(everywhereDirect, "https", "svc.cloud.test"), "");
    // With no variables set, no proxy is returned for any host.
    EXPECT_EQ(ProxyFor(ReadProxyEnvironment([](const char*) { return std::string(); }), "https",
                       "svc.cloud.test"),
              "");
}

// Behind a proxy the probe asks whether the proxy answers, as the requests would go there.
TEST(ProxyEnvironmentTest, TheConnectivityProbeReachesTheProxy) {
    // A port is bound and closed without ever listening, so a direct connection to it is refused.
    int closedPort = 0;
    {
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof a;
        ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &length);
        closedPort = ntohs(a.sin_port);
        ::close(fd);  // bound, never listened: nothing accepts there
    }
    const std::string target = "http://127.0.0.1:" + std::to_string(closedPort) + "/probe";
    testsupport::ConnectProxy proxy;
    // Both spellings of no_proxy are cleared so that neither exempts the loopback address from the
    // proxy set below.
    unsetenv("no_proxy");
    unsetenv("NO_PROXY");
    // With no proxy set the probe connects directly and fails on the closed port.
    EXPECT_FALSE(CanReachAddress(target, 2000));
    setenv("http_proxy", proxy.url().c_str(), 1);
    // With a proxy set, the probe succeeds because the proxy answers, even though the target
    // itself is closed.
    EXPECT_TRUE(CanReachAddress(target, 2000));
    setenv("no_proxy", "127.0.0.1", 1);
    // Listing the address in no_proxy makes the probe connect directly again, so it fails.
    EXPECT_FALSE(CanReachAddress(target, 2000));
    // The variables are cleared so that later tests in the process see no proxy.
    unsetenv("http_proxy");
    unsetenv("no_proxy");
}

}  // namespace
