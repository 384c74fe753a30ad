#include "client/webhost/BrowserProxy.h"

#include "platform/Text.h"

namespace {

std::string FirstSet(const EnvironmentReader& env, std::initializer_list<const char*> names) {
    for (const char* name : names) {
        std::string value = platform::Trim(env(name));
        if (!value.empty()) {
            while (value.size() > 1 && value.back() == '/')
                value.pop_back();
            return value;
        }
    }
    return {};
}

std::vector<std::string> Split(const std::string& list) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (start <= list.size()) {
        const std::size_t end = std::min(list.find(',', start), list.size());
        if (std::string part = platform::Trim(list.substr(start, end - start)); !part.empty())
            parts.push_back(std::move(part));
        start = end + 1;
    }
    return parts;
}

bool IsLoopbackName(const std::string& host) {
    return host == "localhost" || host == "::1" || host == "[::1]" || host.rfind("127.", 0) == 0;
}

}  // namespace

std::vector<std::string> BrowserProxyFlags(const EnvironmentReader& env) {
    const std::string all = FirstSet(env, {"all_proxy", "ALL_PROXY"});
    const std::string https = FirstSet(env, {"https_proxy", "HTTPS_PROXY"});
    const std::string http = FirstSet(env, {"http_proxy"});  // HTTP_PROXY is not trusted
    const std::string forHttps = https.empty() ? all : https;
    const std::string forHttp = http.empty() ? all : http;
    if (forHttps.empty() && forHttp.empty())
        return {};
    const std::vector<std::string> direct = Split(FirstSet(env, {"no_proxy", "NO_PROXY"}));
    for (const std::string& host : direct)
        if (host == "*")
            return {"--no-proxy-server"};

    std::string servers;
    if (!forHttp.empty())
        servers += "http=" + forHttp;
    if (!forHttps.empty())
        servers += (servers.empty() ? "https=" : ";https=") + forHttps;
    std::string bypass;
    bool loopbackDirect = false;
    for (const std::string& entry : direct) {
        const std::string host =
            platform::AsciiLower(entry.front() == '.' ? entry.substr(1) : entry);
        if (host.empty())
            continue;
        loopbackDirect = loopbackDirect || IsLoopbackName(host);
        // libcurl's "example.com" also covers its subdomains.
        bypass += (bypass.empty() ? "" : ";") + host;
        if (host.find_first_not_of("0123456789.:[]/") != std::string::npos)
            bypass += ";*." + host;
    }
    if (!loopbackDirect)
        bypass += std::string(bypass.empty() ? "" : ";") + "<-loopback>";
    return {"--proxy-server=" + servers, "--proxy-bypass-list=" + bypass};
}
