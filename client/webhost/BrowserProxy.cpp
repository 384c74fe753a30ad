/*
 * Turns the proxy environment into browser-engine flags: none without a proxy, a no-proxy flag
 * when everything goes direct, or else the proxy servers per scheme and a bypass list.
 */
#include "client/webhost/BrowserProxy.h"

namespace webhost {

using service::EnvironmentReader;
using service::ReadProxyEnvironment;
using service::TProxyEnvironment;

namespace {

bool IsLoopbackName(const std::string& host) {
    return host == "localhost" || host == "::1" || host == "[::1]" || host.rfind("127.", 0) == 0;
}

}  // namespace

std::vector<std::string> BrowserProxyFlags(const EnvironmentReader& env) {
    const TProxyEnvironment proxies = ReadProxyEnvironment(env);
    if (proxies.forHttps.empty() && proxies.forHttp.empty())
        return {};
    if (proxies.allDirect)
        return {"--no-proxy-server"};

    std::string servers;
    // Both proxies set gives "http=P1;https=P2"; HTTPS alone gives "https=P2".
    if (!proxies.forHttp.empty())
        servers += "http=" + proxies.forHttp;
    if (!proxies.forHttps.empty())
        servers += (servers.empty() ? "https=" : ";https=") + proxies.forHttps;
    std::string bypass;
    bool loopbackDirect = false;
    for (const std::string& host : proxies.direct) {
        loopbackDirect = loopbackDirect || IsLoopbackName(host);
        // libcurl's "example.com" also covers its subdomains.
        bypass += (bypass.empty() ? "" : ";") + host;
        // Entries containing any character other than digits, ".", ":", brackets and "/" are host
        // names and also get a "*." entry.
        if (host.find_first_not_of("0123456789.:[]/") != std::string::npos)
            bypass += ";*." + host;
    }
    // "<-loopback>" removes the engine's default loopback bypass, so loopback is proxied unless
    // no_proxy named it.
    if (!loopbackDirect)
        bypass += std::string(bypass.empty() ? "" : ";") + "<-loopback>";
    return {"--proxy-server=" + servers, "--proxy-bypass-list=" + bypass};
}

}  // namespace webhost
